#pragma once
// The notes window: a tool strip with Add, Delete and a button that replaces itself, a
// field for the next note's text, and the notes in a tree view below.

#include "classlib/controls/Button.h"
#include "classlib/controls/Edit.h"
#include "classlib/controls/Form.h"
#include "classlib/controls/Panel.h"
#include "classlib/treeview/TreeView.h"

// The tool strip as the program has it at run time: a panel that counts its clicks.
class TToolPanel : public TPanel {
  SX_DECLARE_CLASS(TToolPanel, TPanel)
 public:
  using TPanel::TPanel;
};

class TMainForm : public TForm {
  SX_DECLARE_CLASS(TMainForm, TForm)
 public:  // published
  TPanel* ToolPanel = nullptr;
  TButton* AddButton = nullptr;
  TButton* DeleteButton = nullptr;
  TButton* RenewButton = nullptr;
  TPanel* EntryPanel = nullptr;
  TEdit* NoteEdit = nullptr;
  TTreeView* NotesTree = nullptr;

  void FormCreate(TObject* Sender);
  void AddButtonClick(TObject* Sender);
  void DeleteButtonClick(TObject* Sender);
  void RenewButtonClick(TObject* Sender);

  using TForm::TForm;

 private:
  int FRenewals = 0;
};

extern TMainForm* MainForm;
