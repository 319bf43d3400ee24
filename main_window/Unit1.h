#pragma once
// The main window: a strip with one button across the top and a tree view filling the
// rest, as its form resource TFORM1 (Unit1.form) lays them out.

#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "classlib/treeview/TreeView.h"

class TsxTreeView;

class TForm1 : public TForm {
  SX_DECLARE_CLASS(TForm1, TForm)
 public:  // published
  TPanel* Panel1 = nullptr;
  TButton* Button1 = nullptr;
  TTreeView* TreeView1 = nullptr;

 private:
  TsxTreeView* sxTreeView1 = nullptr;

 public:  // published
  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);

  using TForm::TForm;
};

extern TForm1* Form1;
