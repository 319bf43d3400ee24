// Any bytes as a component stream, read by the test component classes (properties of
// every kind, a nested font, defined binary and list data, component references,
// events) and by a tree view without a window (its nodes as defined binary data).
//
// Each input is read twice: into a component the stream names, and into a given root.
// A read either succeeds or raises an Exception that leaves nothing behind; what a
// successful read writes back reads again, and writes back the same.

#include "classlib/treeview/TreeView.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Headless.h"
#include "tests/classlib/CoreTestComponents.h"

namespace {

// The stream written from what Data reads into, or nothing when Data does not read.
bool ReadAndWrite(const fuzz::Bytes& Data, fuzz::Bytes& Written) {
  TMemoryStream in;
  fuzz::Load(in, Data);
  TComponent* root = nullptr;
  try {
    root = in.ReadComponent(nullptr);
  } catch (const Exception& e) {
    fuzz::Refused(e);
    return false;
  }
  Written = fuzz::Written(root);
  root->Free();
  return true;
}

void ReadIntoGivenRoot(const fuzz::Bytes& Data) {
  auto* form = new TCoreForm(nullptr);
  TMemoryStream in;
  fuzz::Load(in, Data);
  try {
    in.ReadComponent(form);
  } catch (const Exception& e) {
    fuzz::Refused(e);
    fuzz::Require(form->ComponentCount() == 0, "a failed read left components in the given root");
    fuzz::Require(!form->Panel1 && !form->Button1 && !form->TreeView1, "a failed read left a field bound");
    fuzz::Require(!form->ComponentState().Contains(csLoading) && !form->ComponentState().Contains(csReading),
                  "a failed read left the given root loading");
  }
  form->Free();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  platform::headless::Use();
  RegisterClasses({ClassOf<TCoreForm>(), ClassOf<TCoreWidget>(), ClassOf<TCoreWidgetEx>(), ClassOf<TCoreOther>(),
                   ClassOf<TTreeView>()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::Bytes input(Data, Data + Size);
  fuzz::Bytes first;
  if (ReadAndWrite(input, first)) {
    fuzz::Bytes second;
    if (!ReadAndWrite(first, second)) fuzz::Broken("a written stream does not read", fuzz::BinaryToTextOrHex(first));
    fuzz::Require(first == second, "writing what was read changes it",
                  fuzz::BinaryToTextOrHex(first) + "\n--- then ---\n" + fuzz::BinaryToTextOrHex(second));
  }
  ReadIntoGivenRoot(input);
  CoreTestLog().clear();
  fuzz::Require(platform::headless::LiveWindowCount() == 0, "reading created a window");
  return 0;
}
