/*
 * Starts the application, creates its main form and runs the message loop.
 */
#include "classlib/controls/Application.h"
#include "main_window/Unit1.h"

int main() {
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->CreateForm(ClassOf<TForm1>(), Form1);
  Application->Run();
  return 0;
}
