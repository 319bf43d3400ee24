#include "component_class/sxChgCompo.h"

#include "classlib/controls/Control.h"
#include "classlib/controls/WinControl.h"
#include "component_class/sxReplacement.h"

namespace {

TWinControl* ParentOf(TComponent* Component) {
  auto* Control = dynamic_cast<TControl*>(Component);
  return Control ? Control->Parent() : nullptr;
}

String LabelOf(const TComponent* Component) {
  return Component->Name().empty() ? "a " + Component->ClassName() : Component->Name() + " (" + Component->ClassName() + ")";
}

// The new instance takes the old one's place, its handlers and its name in the owner's
// field: a class that could not is refused before anything changes.
void CheckNewClass(TComponent* Instance, const TComponentClass& NewClass) {
  if (!Instance) throw EInvalidOperation("ChangeComponentClass: there is no component to replace");
  if (!NewClass) throw EInvalidOperation("ChangeComponentClass: no class given to replace " + LabelOf(Instance) + " by");
  if (!NewClass->InheritsFrom(Instance->ClassType()))
    throw EInvalidCast("Cannot replace " + LabelOf(Instance) + " by a " + NewClass->ClassName() + ": the new class must be " +
                       Instance->ClassName() + " or a descendant of it");
  TComponent* Owner = Instance->Owner();
  if (!Owner || Instance->Name().empty()) return;
  const TFieldInfo* Field = Owner->ClassType()->FindField(Instance->Name());
  if (Field && !NewClass->InheritsFrom(Field->ClassFn()))
    throw EInvalidCast("Cannot replace " + LabelOf(Instance) + " by a " + NewClass->ClassName() + ": the field " +
                       Owner->ClassName() + "." + Field->Name + " holds a " + Field->ClassFn()->ClassName());
}

}  // namespace

TComponent* ChangeComponentClass(TComponent* Instance, const TComponentClass& NewClass) {
  CheckNewClass(Instance, NewClass);
  // The handlers are saved apart from the stream: it carries only those that are
  // methods of Instance itself, and the form's handlers would be lost on the way.
  TsxReplacement Replacement(Instance);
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
    Stream.ReadComponent(New);
  }
  Replacement.Restore(New);
  return New;
}
