#include "classlib/controls/Dialogs.h"

#include "classlib/controls/Application.h"
#include "classlib/controls/CustomForm.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"

void ShowMessage(const String& Msg) {
  HWND owner = GetActiveWindow();
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!owner && main && main->HandleAllocated()) owner = main->Handle();
  const String title = Application ? Application->Title() : String();
  MessageBoxW(owner, platform::Utf8ToWide(Msg).c_str(), platform::Utf8ToWide(title).c_str(), MB_OK);
}
