#include "MainForm.h"

#include <string>

#include "classlib/controls/Dialogs.h"
#include "classlib/rtl/ClassBuilder.h"
#include "component_class/sxChgCompo.h"

TMainForm* MainForm = nullptr;

SX_IMPLEMENT_CLASS(TToolPanel) {}

SX_IMPLEMENT_CLASS(TMainForm) {
  c.Field("ToolPanel", &TMainForm::ToolPanel);
  c.Field("AddButton", &TMainForm::AddButton);
  c.Field("DeleteButton", &TMainForm::DeleteButton);
  c.Field("RenewButton", &TMainForm::RenewButton);
  c.Field("EntryPanel", &TMainForm::EntryPanel);
  c.Field("NoteEdit", &TMainForm::NoteEdit);
  c.Field("NotesTree", &TMainForm::NotesTree);
  c.Method<&TMainForm::FormCreate>("FormCreate");
  c.Method<&TMainForm::AddButtonClick>("AddButtonClick");
  c.Method<&TMainForm::DeleteButtonClick>("DeleteButtonClick");
  c.Method<&TMainForm::RenewButtonClick>("RenewButtonClick");
}

void TMainForm::FormCreate(TObject* /*Sender*/) {
  // The strip read from the form becomes the program's own class; it stays on top of the
  // entry strip below it, with its buttons and their handlers.
  ChangeComponentClass(ToolPanel, ClassOf<TToolPanel>());
  NotesTree->Items()->Add(nullptr, "First note");
}

void TMainForm::AddButtonClick(TObject* /*Sender*/) {
  const String text = NoteEdit->Text();
  if (text.empty()) {
    ShowMessage("Type the note first");
    return;
  }
  NotesTree->SetSelected(NotesTree->Items()->Add(nullptr, text));
  NoteEdit->SetText("");
}

void TMainForm::DeleteButtonClick(TObject* /*Sender*/) {
  if (TTreeNode* node = NotesTree->Selected()) node->Delete();
}

void TMainForm::RenewButtonClick(TObject* Sender) {
  // A button that replaces itself while its own click is being handled.
  ++FRenewals;
  auto* renewed = static_cast<TButton*>(ChangeComponentClass(static_cast<TComponent*>(Sender), ClassOf<TButton>()));
  renewed->SetCaption("Renewed " + std::to_string(FRenewals));
}
