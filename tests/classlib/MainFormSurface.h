#pragma once
// TMainFormSurface: the published fields and methods of the program's main form in a
// class of the tests' own, so that the program's form resource binds to it as it does
// to the form, without the program.

#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "classlib/treeview/TreeView.h"

class TMainFormSurface : public TForm {
  SX_DECLARE_CLASS(TMainFormSurface, TForm)
 public:
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TTreeView* TreeView1 = nullptr;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);

  using TForm::TForm;
};
