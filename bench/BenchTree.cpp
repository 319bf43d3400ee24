/*
 * Builds a form with a filled tree, either the program's own main form for kSampleNodes or a bare
 * form with generated nodes. The constructor installs the presenter before it creates the form,
 * fills and expands the tree, then shows the form and pumps, so measuring starts with the pending
 * work done. Destruction frees the form first and then puts a fresh headless presenter in place of
 * the one used.
 */
#include "bench/BenchTree.h"

#include "classlib/controls/Application.h"
#include "classlib/controls/Font.h"
#include "classlib/rtl/Format.h"
#include "main_window/Unit1.h"
#include "tests/support/SampleTree.h"

namespace {

void Place(TCustomTreeView* View, TCustomForm* Form) {
  View->SetParent(Form);
  View->SetBounds(0, 0, BenchTree::kWidth, BenchTree::kHeight);
  View->Font()->SetName("Arial");
  View->Font()->SetHeight(-13);
  View->SetParentFont(false);
}

}  // namespace

const char* ShapeName(TreeShape Shape) {
  switch (Shape) {
    case TreeShape::Blocks: return "blocks";
    case TreeShape::Wide: return "wide";
    case TreeShape::Deep: return "deep";
  }
  return "?";
}

BenchTree::BenchTree(int Nodes, TreeShape Shape, BenchDisplay::Kind Display, double Scale) : FNodes(Nodes) {
  BenchDisplay::Use(Display, Scale);
  if (Nodes == kSampleNodes) {
    Application->CreateForm(ClassOf<TForm1>(), Form1);
    FForm = Form1;
    FTree = static_cast<TsxTreeView*>(Form1->TreeView1);
  } else {
    FForm = Construct<TForm>(Application);
    FForm->SetClientWidth(kWidth);
    FForm->SetClientHeight(kHeight);
    FTree = Construct<TsxTreeView>(FForm);
    Place(FTree, FForm);
    // The bracket spans both filling and expanding, as AddNodes opens none itself; the selection
    // waits until EndUpdate has closed it.
    FTree->Items()->BeginUpdate();
    AddNodes(FTree, Nodes, Shape);
    FTree->FullExpand();
    FTree->Items()->EndUpdate();
    SelectFirst(FTree);
  }
  FForm->Show();
  BenchDisplay::Pump();
}

BenchTree::~BenchTree() {
  // Form1 is a global that would otherwise still point to the form freed on the next line.
  if (FForm == Form1) Form1 = nullptr;
  FreeAndNil(FForm);
  BenchDisplay::Use(BenchDisplay::Kind::Headless);
}

void BenchTree::AddNodes(TCustomTreeView* View, int Nodes, TreeShape Shape) {
  TTreeNodes* items = View->Items();
  if (Nodes == kSampleNodes) {
    SampleTree::AddTo(items);
    return;
  }
  switch (Shape) {
    case TreeShape::Blocks:
    case TreeShape::Wide: {
      const int block = Shape == TreeShape::Blocks ? 1000 : 10;
      // The root counts as one of its block, so 2000 nodes in Blocks give 2 roots with 999
      // children each; only whole blocks are made.
      for (int i = 1; i <= Nodes / block; ++i) {
        const String r = Format("%.5d", {i});
        TTreeNode* root = items->Add(nullptr, r);
        for (int j = 1; j < block; ++j) items->AddChild(root, r + "-" + Format("%.5d", {j}));
      }
      return;
    }
    case TreeShape::Deep: {
      TTreeNode* parent = nullptr;
      // The first node has a null parent and becomes the root; each new node is then the parent of
      // the next.
      for (int i = 1; i <= Nodes; ++i) parent = items->AddChild(parent, Format("%.7d", {i}));
      return;
    }
  }
}

TTreeView* BenchTree::NewTreeView(TCustomForm* Form, const String& Name, int Nodes, TreeShape Shape) {
  auto* view = Construct<TTreeView>(Form);
  view->SetName(Name);
  Place(view, Form);
  view->Items()->BeginUpdate();
  AddNodes(view, Nodes, Shape);
  view->FullExpand();
  view->Items()->EndUpdate();
  SelectFirst(view);
  return view;
}

void BenchTree::SelectFirst(TCustomTreeView* View) {
  TTreeNode* first = View->Items()->GetFirstNode();
  if (!first) return;
  first->MakeVisible();
  first->SetSelected(true);
}

TTreeNode* BenchTree::LastNode(TCustomTreeView* View) {
  TTreeNode* n = View->Items()->GetFirstNode();
  if (!n) return nullptr;
  while (n->GetNextSibling()) n = n->GetNextSibling();
  // Pre-order visits a last child after its parent and earlier siblings, so the walk goes down
  // until a node has no children.
  while (n->GetLastChild()) {
    n = n->GetLastChild();
    while (n->GetNextSibling()) n = n->GetNextSibling();
  }
  return n;
}
