#pragma once
// A tree view of 203 x 227 on a form, holding N nodes fully expanded with the first one
// selected: N = 21 is the main window itself (TForm1 with its sample), any other N a
// form without a resource holding the nodes in one of three shapes.  The form is shown
// on the headless presenter or on a real X server (BenchDisplay).

#include "bench/BenchDisplay.h"
#include "classlib/controls/Form.h"
#include "classlib/treeview/TreeView.h"
#include "tests/support/SampleTree.h"
#include "tree_view/sxTreeView.h"

enum class TreeShape {
  Blocks,  // N / 1000 roots of 999 children
  Wide,    // N / 10 roots of 9 children
  Deep,    // one chain, each node the only child of the one before
};
inline constexpr TreeShape kTreeShapes[] = {TreeShape::Blocks, TreeShape::Wide, TreeShape::Deep};

const char* ShapeName(TreeShape Shape);

class BenchTree {
 public:
  static constexpr int kSampleNodes = SampleTree::kCount;
  static constexpr int kWidth = 203;
  static constexpr int kHeight = 227;

  // Installs a fresh presenter of the given kind and desktop scale and shows the form.
  BenchTree(int Nodes, TreeShape Shape, BenchDisplay::Kind Display = BenchDisplay::Kind::Headless, double Scale = 1.0);
  explicit BenchTree(int Nodes) : BenchTree(Nodes, TreeShape::Blocks) {}
  ~BenchTree();
  BenchTree(const BenchTree&) = delete;
  BenchTree& operator=(const BenchTree&) = delete;

  TCustomForm* Form() const { return FForm; }
  TsxTreeView* Tree() const { return FTree; }
  int Nodes() const { return FNodes; }

  // Adds the nodes (the sample for 21) to an empty View, without an update bracket.
  static void AddNodes(TCustomTreeView* View, int Nodes, TreeShape Shape = TreeShape::Blocks);
  // A plain TTreeView of the bench's size and font on Form, named Name, holding Nodes
  // nodes fully expanded with the first one selected.
  static TTreeView* NewTreeView(TCustomForm* Form, const String& Name, int Nodes, TreeShape Shape = TreeShape::Blocks);
  // Selects the first node and brings it into view.
  static void SelectFirst(TCustomTreeView* View);
  // The last node in pre-order (with everything expanded, the last row).
  static TTreeNode* LastNode(TCustomTreeView* View);

 private:
  int FNodes;
  TCustomForm* FForm = nullptr;
  TsxTreeView* FTree = nullptr;
};
