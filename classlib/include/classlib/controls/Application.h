#pragma once
// TApplication: the program's application object (the global `Application`).  Owns the
// forms, knows the main form (the first one created), runs the message loop and reports
// exceptions that escape event and message handlers.

#include <functional>

#include "classlib/classes/Component.h"
#include "classlib/controls/CustomForm.h"
#include "platform/WinTypes.h"

class TApplication : public TComponent {
  SX_DECLARE_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Nothing to set up here; kept for the shape of a program's main block.
  void Initialize() {}
  // The main form's window gets no owner window and a taskbar button of its own.
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }
  TCustomForm* MainForm() const { return FMainForm; }

  // Creates a form of InstanceClass owned by the application and stores it in
  // Reference before its content is read; the first form becomes the main form.  A
  // failure while the form resource is read ends the program: error box, exit code 1.
  template <class T>
  void CreateForm(TClass InstanceClass, T*& Reference) {
    if (!InstanceClass || !InstanceClass->InheritsFrom(ClassOf<T>()))
      throw EInvalidCast("CreateForm: the class does not fit a variable of class " + ClassOf<T>()->ClassName());
    CreateFormInstance(InstanceClass, [&Reference](TCustomForm* Form) { Reference = static_cast<T*>(Form); });
  }
  template <class T>
  void CreateForm(T*& Reference) {
    CreateForm(ClassOf<T>(), Reference);
  }

  // Shows the main form in the normal state and runs the message loop until the main
  // form is closed (or Terminate); then destroys the forms.
  //
  // With SX_CLASS_CATALOG=<file> in the environment the program shows nothing: CreateForm
  // makes no form (the variable stays null) and Run writes the catalog of the classes the
  // program offers to its forms (TClassCatalog) to <file> and returns.  A build runs the
  // program so to check its .form files (`sxres check`).
  void Run();
  // Ends the message loop (until a new main form is created).
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The caption of the application's message boxes; by default from the program's file.
  const String& Title();
  void SetTitle(const String& Value) {
    FTitle = Value;
    FTitleSet = true;
  }
  // The MAINICON icon resource, or null when the program has none.
  HICON Icon();

  // Reports the exception being handled (call from a catch block): an EAbort silently,
  // anything else through ShowException.  Sender is where it escaped from.
  void HandleException(TObject* Sender);
  // A modal box with a stop icon and OK: the message (see ExceptionBoxText), the
  // Title as caption, owned by the active window or the main form.
  void ShowException(const Exception& E);

  // The first character as it is, the rest in lower case: "sxdemo" -> "sxdemo",
  // "/x/SXDEMO.EXE" -> "Sxdemo", "my.app.bin" -> "my".
  static String TitleFromFileName(const String& Path);
  // The message with "." appended unless its last character is "." or sorts below it.
  static String ExceptionBoxText(const String& Message);
  // The program's file name without its directory.
  static String ExeName();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TCustomForm;
  void CreateFormInstance(TClass InstanceClass, const std::function<void(TCustomForm*)>& Assign);
  // Called by a form at the start of AfterConstruction: the form CreateForm is making
  // is stored in its variable before its content is read.
  void FormCreating(TCustomForm* Form);
  [[noreturn]] void StartupFailed(const String& ClassName, const String& Message);

  bool FMainFormOnTaskBar = false;
  TCustomForm* FMainForm = nullptr;
  std::function<void(TCustomForm*)> FAssignCreating;
  bool FTerminated = false;
  std::vector<TClass> FCatalogRoots;
  String FTitle;
  bool FTitleSet = false;
  HICON FIcon = nullptr;
  bool FIconLoaded = false;
};

// Created before main runs; destroyed at exit.
extern TApplication* Application;
