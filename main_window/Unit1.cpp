/*
 * Sets up the main form: FormCreate replaces the streamed tree view by a TsxTreeView and fills it
 * with sample nodes, and Button1Click toggles that tree's scroll bars. Both work through
 * sxTreeView1, which FormCreate must set before the button can do anything but raise an error.
 */
#include "main_window/Unit1.h"

#include "classlib/rtl/Format.h"
#include "component_class/sxChgCompo.h"
#include "tree_view/sxTreeView.h"

SX_IMPLEMENT_CLASS(TForm1) {
  c.Field("Panel1", &TForm1::Panel1);
  c.Field("Button1", &TForm1::Button1);
  c.Field("TreeView1", &TForm1::TreeView1);
  c.Method<&TForm1::FormCreate>("FormCreate");
  c.Method<&TForm1::Button1Click>("Button1Click");
}

TForm1* Form1 = nullptr;

void TForm1::FormCreate(TObject* /*Sender*/) {
  // From here on TreeView1 designates the replacement too: it took over the name.
  sxTreeView1 = static_cast<TsxTreeView*>(ChangeComponentClass(TreeView1, ClassOf<TsxTreeView>()));

  sxTreeView1->Items()->BeginUpdate();
  // Three roots with three children each, and three grandchildren under each child of the last
  // root: 3 + 9 + 9 = 21 nodes. Numbers are padded with zeros, so i = 3, j = 2, k = 1 gives
  // "00003-00002-0000000001".
  for (int i = 1; i <= 3; ++i) {
    const String R = Format("%.5d", {i});
    TTreeNode* RootNode = TreeView1->Items()->Add(nullptr, R);
    for (int j = 1; j <= 3; ++j) {
      const String C = R + "-" + Format("%.5d", {j});
      TTreeNode* ChildNode = sxTreeView1->Items()->AddChild(RootNode, C);
      if (i == 3)
        for (int k = 1; k <= 3; ++k) sxTreeView1->Items()->AddChild(ChildNode, C + "-" + Format("%.10d", {k}));
    }
  }
  sxTreeView1->FullExpand();
  sxTreeView1->Items()->EndUpdate();

  TTreeNode* First = sxTreeView1->Items()->GetFirstNode();
  First->MakeVisible();
  First->SetSelected(true);
  SetActiveControl(sxTreeView1);
}

void TForm1::Button1Click(TObject* /*Sender*/) {
  // FormCreate may have failed before it made the tree view; the press then says so.
  if (!sxTreeView1)
    throw EInvalidOperation(
        "Cannot hide or show the tree view's scroll bars: the tree view was not created, "
        "as the window's set-up failed");
  sxTreeView1->SetHideScrollBars(!sxTreeView1->HideScrollBars());
}
