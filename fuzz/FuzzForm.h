#pragma once
// The form class the form-reading fuzz target constructs: the published fields and
// methods of the program's main form, so its form resource binds as it does there.

#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "classlib/treeview/TreeView.h"

class TFuzzForm : public TForm {
  SX_DECLARE_CLASS(TFuzzForm, TForm)
 public:
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TTreeView* TreeView1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);

  using TForm::TForm;
};
