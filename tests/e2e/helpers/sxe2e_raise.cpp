// A form whose button's handler raises, for what assistive technology sees of the
// message box that reports it.
#include "classlib/controls/Application.h"
#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/rtl/ClassBuilder.h"
#include "classlib/rtl/Exception.h"
#include "tests/classlib/TestFormResource.h"

class TRaiseForm : public TForm {
  SX_DECLARE_CLASS(TRaiseForm, TForm)
 public:
  using TForm::TForm;
  // Registered by name below, so that the form reader can connect it to the object of that name in
  // the form text.
  TButton* Button1 = nullptr;
  void Button1Click(TObject*) { throw EInvalidOperation("The handler failed"); }
};

SX_IMPLEMENT_CLASS(TRaiseForm) {
  // Both names must match the form text exactly as it uses them: Button1 as an object and
  // Button1Click as its OnClick handler.
  c.Field("Button1", &TRaiseForm::Button1);
  c.Method<&TRaiseForm::Button1Click>("Button1Click");
}

namespace {

const char* const kForm =
    "object RaiseForm: TRaiseForm\n"
    "  Caption = 'Raise'\n"
    "  ClientHeight = 80\n"
    "  ClientWidth = 200\n"
    "  object Button1: TButton\n"
    "    Left = 10\n"
    "    Top = 10\n"
    "    Width = 75\n"
    "    Height = 25\n"
    "    Caption = 'Fail'\n"
    "    OnClick = Button1Click\n"
    "  end\n"
    "end\n";

TRaiseForm* RaiseForm = nullptr;

}  // namespace

// The application object reports what goes wrong while it runs; an exception that still
// gets here is a fault, and terminate names it.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main() {
  // Has to exist before CreateForm, which reads the form text through it, and stays alive until
  // main returns.
  const TestFormResource resource(L"TRAISEFORM", kForm);
  Application->Initialize();
  Application->CreateForm(ClassOf<TRaiseForm>(), RaiseForm);
  Application->Run();
  return 0;
}
