#include "bench/BenchTree.h"

#include "classlib/controls/Application.h"
#include "classlib/controls/Font.h"
#include "classlib/rtl/Format.h"
#include "main_window/Unit1.h"
#include "platform/Headless.h"

namespace {

void Place(TCustomTreeView* View, TCustomForm* Form) {
  View->SetParent(Form);
  View->SetBounds(0, 0, BenchTree::kWidth, BenchTree::kHeight);
  View->Font()->SetName("Arial");
  View->Font()->SetHeight(-13);
  View->SetParentFont(false);
}

}  // namespace

BenchTree::BenchTree(int Nodes, double Scale) : FNodes(Nodes) {
  platform::headless::Options options;
  options.scale = Scale;
  platform::headless::Use(options);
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
    FTree->Items()->BeginUpdate();
    AddNodes(FTree, Nodes);
    FTree->FullExpand();
    FTree->Items()->EndUpdate();
    SelectFirst(FTree);
  }
  FForm->Show();
  platform::headless::Pump();
}

BenchTree::~BenchTree() {
  if (FForm == Form1) Form1 = nullptr;
  FreeAndNil(FForm);
  platform::headless::Use();
}

void BenchTree::AddNodes(TCustomTreeView* View, int Nodes) {
  TTreeNodes* items = View->Items();
  if (Nodes == kSampleNodes) {
    for (int i = 1; i <= 3; ++i) {
      const String r = Format("%.5d", {i});
      TTreeNode* root = items->Add(nullptr, r);
      for (int j = 1; j <= 3; ++j) {
        const String c = r + "-" + Format("%.5d", {j});
        TTreeNode* child = items->AddChild(root, c);
        if (i == 3)
          for (int k = 1; k <= 3; ++k) items->AddChild(child, c + "-" + Format("%.10d", {k}));
      }
    }
    return;
  }
  for (int i = 1; i <= Nodes / 1000; ++i) {
    const String r = Format("%.5d", {i});
    TTreeNode* root = items->Add(nullptr, r);
    for (int j = 1; j <= 999; ++j) items->AddChild(root, r + "-" + Format("%.5d", {j}));
  }
}

TTreeView* BenchTree::NewTreeView(TCustomForm* Form, const String& Name, int Nodes) {
  auto* view = Construct<TTreeView>(Form);
  view->SetName(Name);
  Place(view, Form);
  view->Items()->BeginUpdate();
  AddNodes(view, Nodes);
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
