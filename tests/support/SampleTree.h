#pragma once
// The main window's sample hierarchy, the 21 nodes TForm1::FormCreate adds, written out
// once for everything outside the program that needs it: the tests that check the
// program holds it, the fixtures that rebuild it in a bare tree view, and the
// benchmarks.  The program makes its own nodes; it never sees this header.

#include <array>
#include <string_view>

#include "classlib/treeview/TreeNode.h"
#include "classlib/treeview/TreeNodes.h"

struct SampleNode {
  int Level;
  std::string_view Text;
};

class SampleTree {
 public:
  // In pre-order, which is also the order of the rows once everything is expanded:
  // three roots of three children each, and each child of the third root has three.
  static constexpr std::array<SampleNode, 21> kNodes = {{
      {0, "00001"},
      {1, "00001-00001"},
      {1, "00001-00002"},
      {1, "00001-00003"},
      {0, "00002"},
      {1, "00002-00001"},
      {1, "00002-00002"},
      {1, "00002-00003"},
      {0, "00003"},
      {1, "00003-00001"},
      {2, "00003-00001-0000000001"},
      {2, "00003-00001-0000000002"},
      {2, "00003-00001-0000000003"},
      {1, "00003-00002"},
      {2, "00003-00002-0000000001"},
      {2, "00003-00002-0000000002"},
      {2, "00003-00002-0000000003"},
      {1, "00003-00003"},
      {2, "00003-00003-0000000001"},
      {2, "00003-00003-0000000002"},
      {2, "00003-00003-0000000003"},
  }};
  static constexpr int kCount = static_cast<int>(kNodes.size());

  // Adds the sample after the nodes Items holds, in the calls the program makes (Add for
  // a root, AddChild below it), without an update bracket: the caller chooses one.
  static void AddTo(TTreeNodes* Items) {
    std::array<TTreeNode*, 3> last{};
    for (const SampleNode& node : kNodes) {
      const String text(node.Text);
      last[static_cast<std::size_t>(node.Level)] =
          node.Level == 0 ? Items->Add(nullptr, text)
                          : Items->AddChild(last[static_cast<std::size_t>(node.Level - 1)], text);
    }
  }
};
