#include "component_class/sxChgCompo.h"

#include "classlib/controls/Control.h"
#include "classlib/controls/WinControl.h"
#include "component_class/sxReplacement.h"

namespace {

TWinControl* ParentOf(TComponent* Component) {
  auto* Control = dynamic_cast<TControl*>(Component);
  return Control ? Control->Parent() : nullptr;
}

// DisableAlign ... EnableAlign on a parent, if there is one.
class TAlignHold {
 public:
  explicit TAlignHold(TWinControl* AParent) : FParent(AParent) {
    if (FParent) FParent->DisableAlign();
  }
  ~TAlignHold() {
    if (FParent) FParent->EnableAlign();
  }
  TAlignHold(const TAlignHold&) = delete;
  TAlignHold& operator=(const TAlignHold&) = delete;

 private:
  TWinControl* FParent;
};

}  // namespace

TComponent* ChangeComponentClass(TComponent* Instance, const TComponentClass& NewClass) {
  if (!Instance) throw EInvalidOperation("ChangeComponentClass: there is no component to replace");
  // The handlers are saved apart from the stream: it carries only those that are
  // methods of Instance itself, and the form's handlers would be lost on the way.
  TsxReplacement Replacement(Instance, NewClass);
  TComponent* New = nullptr;
  {
    TMemoryStream Stream;
    Stream.WriteComponent(Instance);
    New = NewClass.Create(Instance->Owner());
    // The parent holds its alignment until the new instance has read its bounds: were
    // its aligned siblings to close the gap the old one leaves, the new one, read back
    // into the same place, would tie with the sibling that moved up and sort after it.
    TWinControl* Parent = ParentOf(Instance);
    const TAlignHold Hold(Parent);
    // The stream holds the component as a root of its own, without its parent.
    if (auto* NewControl = dynamic_cast<TControl*>(New)) NewControl->SetParent(Parent);
    Replacement.Release(New);
    // The owner refuses two components of one name: the old one goes before the new
    // one reads the name back.
    Instance->Free();
    Stream.SetPosition(0);
    // The stream names the classes of the components it carries; those need no
    // registration, whatever the new instance's fields are.
    TReader Reader(&Stream);
    Reader.SetFindComponentClass(
        [&Replacement](const String& ClassName) { return Replacement.StreamedClass(ClassName); });
    Reader.ReadRootComponent(New);
  }
  Replacement.Restore(New);
  return New;
}
