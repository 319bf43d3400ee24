#pragma once
// A tree view of 203 x 227 on a form under the headless presenter, holding N nodes
// fully expanded with the first one selected: N = 21 is the main window itself (TForm1
// with its sample), any other N a form without a resource holding N / 1000 roots of
// 999 children each.

#include "classlib/controls/Form.h"
#include "classlib/treeview/TreeView.h"
#include "tree_view/sxTreeView.h"

class BenchTree {
 public:
  static constexpr int kSampleNodes = 21;
  static constexpr int kWidth = 203;
  static constexpr int kHeight = 227;

  // Installs a fresh headless presenter of the desktop scale Scale and shows the form.
  explicit BenchTree(int Nodes, double Scale = 1.0);
  ~BenchTree();
  BenchTree(const BenchTree&) = delete;
  BenchTree& operator=(const BenchTree&) = delete;

  TCustomForm* Form() const { return FForm; }
  TsxTreeView* Tree() const { return FTree; }
  int Nodes() const { return FNodes; }

  // Adds the nodes (the sample for 21) to an empty View, without an update bracket.
  static void AddNodes(TCustomTreeView* View, int Nodes);
  // A plain TTreeView of the bench's size and font on Form, named Name, holding Nodes
  // nodes fully expanded with the first one selected.
  static TTreeView* NewTreeView(TCustomForm* Form, const String& Name, int Nodes);
  // Selects the first node and brings it into view.
  static void SelectFirst(TCustomTreeView* View);

 private:
  int FNodes;
  TCustomForm* FForm = nullptr;
  TsxTreeView* FTree = nullptr;
};
