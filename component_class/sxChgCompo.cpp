#include "component_class/sxChgCompo.h"

#include "classlib/controls/Control.h"
#include "classlib/controls/WinControl.h"
#include "component_class/sxReplacement.h"

namespace {

TWinControl* ParentOf(TComponent* Component) {
  auto* Control = dynamic_cast<TControl*>(Component);
  return Control ? Control->Parent() : nullptr;
}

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
    // The stream holds the component as a root of its own, without its parent.
    if (auto* NewControl = dynamic_cast<TControl*>(New)) NewControl->SetParent(ParentOf(Instance));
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
