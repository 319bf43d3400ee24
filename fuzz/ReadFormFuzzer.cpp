// Any bytes as the form resource of a form class, read the way a form's construction
// reads it (AfterConstruction, InitInheritedComponent, the resource stream), with the
// controls of the program's main form as children: panel, button, tree view.
//
// Construction either succeeds or raises an Exception that leaves no component and no
// window behind.  A constructed form is written back; that stream, as the resource,
// constructs a form that writes back the same.

#include "fuzz/FuzzSupport.h"
#include "platform/Headless.h"
#include "platform/Resources.h"
#include "tests/classlib/MainFormSurface.h"

namespace hl = platform::headless;

namespace {

// Constructs a form from Resource and writes it back; false when construction fails.
bool ConstructAndWrite(const std::uint8_t* Resource, std::size_t Size, fuzz::Bytes& Written) {
  const platform::EmbeddedResource table[1] = {{L"TMAINFORMSURFACE", RT_RCDATA, Resource, Size}};
  const platform::ResourceRegistration registration(table, 1);
  TMainFormSurface* form = nullptr;
  try {
    form = Construct<TMainFormSurface>(nullptr);
  } catch (const Exception& e) {
    fuzz::Refused(e);
    hl::Pump();
    fuzz::Require(hl::LiveWindowCount() == 0, "a failed construction left a window");
    return false;
  }
  hl::Pump();
  Written = fuzz::Written(form);
  form->Free();
  hl::Pump();
  fuzz::Require(hl::LiveWindowCount() == 0, "a freed form left a window");
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  hl::Use();
  RegisterClasses({ClassOf<TPanel>(), ClassOf<TButton>(), ClassOf<TTreeView>()});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::Bytes first;
  if (!ConstructAndWrite(Data, Size, first)) return 0;
  fuzz::Bytes second;
  if (!ConstructAndWrite(first.data(), first.size(), second))
    fuzz::Broken("a written form does not construct", fuzz::BinaryToTextOrHex(first));
  fuzz::Require(first == second, "writing what was read changes it",
                fuzz::BinaryToTextOrHex(first) + "\n--- then ---\n" + fuzz::BinaryToTextOrHex(second));
  return 0;
}
