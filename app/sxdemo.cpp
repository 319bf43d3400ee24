#include "classlib/controls/Application.h"
#include "main_window/Unit1.h"

// The application object reports what goes wrong while it runs; an exception that still
// gets here is a fault, and terminate names it.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main() {
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->CreateForm(ClassOf<TForm1>(), Form1);
  Application->Run();
  return 0;
}
