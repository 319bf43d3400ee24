/*
 * Creates the form into MainForm before the message loop starts.
 */
#include "MainForm.h"
#include "classlib/controls/Application.h"

int main() {
  Application->Initialize();
  Application->CreateForm(ClassOf<TMainForm>(), MainForm);
  Application->Run();
  return 0;
}
