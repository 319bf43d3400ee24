// A form holding one tree view of N nodes (argv[1], default 1,000,000: N / 1000 roots of
// 999 children each, all expanded, the first selected), for what assistive technology
// asks of a huge tree.
#include <cstdlib>

#include "classlib/controls/Application.h"
#include "classlib/controls/Form.h"
#include "classlib/rtl/Format.h"
#include "classlib/treeview/TreeView.h"

// The application object reports what goes wrong while it runs; an exception that still
// gets here is a fault, and terminate names it.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  const int nodes = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
  Application->Initialize();
  TForm* form = nullptr;
  Application->CreateForm(ClassOf<TForm>(), form);
  form->SetCaption("Huge tree");
  form->SetClientWidth(203);
  form->SetClientHeight(227);
  auto* view = Construct<TTreeView>(form);
  view->SetParent(form);
  view->SetBounds(0, 0, 203, 227);
  TTreeNodes* items = view->Items();
  items->BeginUpdate();
  for (int i = 1; i <= nodes / 1000; ++i) {
    const String root = Format("%.5d", {i});
    TTreeNode* parent = items->Add(nullptr, root);
    for (int j = 1; j < 1000; ++j) items->AddChild(parent, root + "-" + Format("%.5d", {j}));
  }
  view->FullExpand();
  items->EndUpdate();
  if (TTreeNode* first = items->GetFirstNode()) first->SetSelected(true);
  form->Show();
  Application->Run();
  return 0;
}
