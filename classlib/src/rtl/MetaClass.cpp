/*
 * Answers questions about a class at run time: its ancestry, its properties, fields and methods by
 * name, and how to construct it. The lookups start at this class and follow FParent to the root,
 * so a derived entry hides an ancestor's entry of the same name. FindMessageHandler is the
 * exception, as it looks at one class only. TComponentClass wraps a class reference that was
 * checked once, when it was made.
 */
#include "classlib/rtl/MetaClass.h"

#include "classlib/rtl/Format.h"

bool TMetaClass::InheritsFrom(TClass Ancestor) const {
  for (TClass c = this; c; c = c->FParent)
    if (c == Ancestor) return true;
  return false;
}

TComponent* TMetaClass::CreateComponent(TComponent* AOwner) const {
  if (!FFactory)
    throw EInvalidOperation("Cannot create an instance of " + FName + ": it is not a constructible component class");
  return FFactory(AOwner);
}

// Within one class the list is searched from the back, so of two entries with the same name the
// one added last wins.
PPropInfo TMetaClass::FindProperty(std::string_view Name) const {
  for (TClass c = this; c; c = c->FParent)
    for (auto it = c->FProps.rbegin(); it != c->FProps.rend(); ++it)
      if (SameText((*it)->Name, Name)) return it->get();
  return nullptr;
}

const TFieldInfo* TMetaClass::FindField(std::string_view Name) const {
  for (TClass c = this; c; c = c->FParent)
    for (const TFieldInfo& f : c->FFields)
      if (SameText(f.Name, Name)) return &f;
  return nullptr;
}

const TMethodInfo* TMetaClass::FindMethod(std::string_view Name) const {
  for (TClass c = this; c; c = c->FParent)
    for (const TMethodInfo& m : c->FMethods)
      if (SameText(m.Name, Name)) return &m;
  return nullptr;
}

TMethod::TCode TMetaClass::MethodAddress(std::string_view Name) const {
  const TMethodInfo* m = FindMethod(Name);
  return m ? m->Code : nullptr;
}

String TMetaClass::MethodName(TMethod::TCode Code) const {
  if (!Code) return {};
  for (TClass c = this; c; c = c->FParent)
    for (const TMethodInfo& m : c->FMethods)
      if (m.Code == Code) return m.Name;
  return {};
}

// Ancestors are left to the caller: TObject::DispatchFrom does the climbing.
TMessageHandler TMetaClass::FindMessageHandler(UINT Msg) const {
  for (const TMessageInfo& m : FMessages)
    if (m.Msg == Msg) return m.Handler;
  return nullptr;
}

// A null Class is accepted and gives an empty reference, which throws only when Create is called.
TComponentClass::TComponentClass(TClass Class) : FClass(Class) {
  if (Class && !Class->CanCreate())
    throw EInvalidCast("Class " + Class->ClassName() + " is not a constructible component class");
}

TComponent* TComponentClass::Create(TComponent* AOwner) const {
  if (!FClass) throw EInvalidOperation("Cannot create a component from an empty class reference");
  return FClass->CreateComponent(AOwner);
}
