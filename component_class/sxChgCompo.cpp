#include "component_class/sxChgCompo.h"

#include <vector>

#include "classlib/controls/Control.h"
#include "classlib/controls/WinControl.h"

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
  TPropList PropList;
  const int Count = GetPropList(Instance->ClassInfo(), TTypeKinds{tkMethod}, PropList, true);
  std::vector<TMethod> Methods(Count);
  std::vector<bool> BoundToInstance(Count);
  for (int i = 0; i < Count; ++i) {
    Methods[i] = GetMethodProp(Instance, PropList[i]);
    BoundToInstance[i] = Methods[i].Data == Instance;
  }

  TComponent* New = nullptr;
  {
    TMemoryStream Stream;
    Stream.WriteComponent(Instance);
    New = NewClass.Create(Instance->Owner());
    // The stream holds the component as a root of its own, without its parent.
    if (auto* NewControl = dynamic_cast<TControl*>(New)) NewControl->SetParent(ParentOf(Instance));
    // The owner refuses two components of one name: the old one goes before the new
    // one reads the name back.
    Instance->Free();
    Stream.SetPosition(0);
    Stream.ReadComponent(New);
  }

  for (int i = 0; i < Count; ++i) {
    // An event property without write access keeps what the new instance gave it.
    if (!PropList[i]->Writable()) continue;
    // A handler bound to the old instance itself would point at a destroyed object:
    // it goes to the new one, which has the same method.
    TMethod Method = Methods[i];
    if (BoundToInstance[i]) Method.Data = New;
    SetMethodProp(New, PropList[i], Method);
  }
  return New;
}
