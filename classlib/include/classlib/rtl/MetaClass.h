#pragma once
// The registry entry of a class: name, parent, factory, published properties, published
// fields, published methods and message handlers.  One per class, built once from
// member pointers by TClassBuilder (see Classes.h); streaming, GetPropList, the form
// reader and Dispatch all read it.

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "classlib/rtl/Message.h"
#include "classlib/rtl/PropInfo.h"

class TObject;
class TComponent;

// A published component field of a form-like class (`TButton* Button1`).
struct TFieldInfo {
  String Name;
  TClass (*ClassFn)() = nullptr;  // the field's declared class
  std::function<TComponent*(TObject*)> Get;
  // Sets the field; false (nothing changed) when the component is not of the field's class.
  std::function<bool(TObject*, TComponent*)> Set;
};

struct TMethodInfo {
  String Name;
  TMethod::TCode Code = nullptr;
  const std::type_info* Signature = nullptr;
};

using TMessageHandler = void (*)(TObject* Self, TMessage& Message);

struct TMessageInfo {
  UINT Msg = 0;
  TMessageHandler Handler = nullptr;
};

class TMetaClass {
  class TKey {
    template <class T>
    friend class TClassBuilder;
    TKey() = default;
  };

 public:
  explicit TMetaClass(TKey) {}
  const String& ClassName() const { return FName; }
  TClass ClassParent() const { return FParent; }
  bool InheritsFrom(TClass Ancestor) const;
  PTypeInfo ClassInfo() const { return &FTypeInfo; }

  // Virtual construction; only component classes that are not abstract have a factory.
  bool CanCreate() const { return FFactory != nullptr; }
  // Raises EInvalidOperation for a class without a factory.
  TComponent* CreateComponent(TComponent* AOwner) const;

  // Declared in this class only, in declaration order.
  const std::vector<std::unique_ptr<TPropInfo>>& OwnProperties() const { return FProps; }
  const std::vector<TFieldInfo>& OwnFields() const { return FFields; }
  const std::vector<TMethodInfo>& OwnMethods() const { return FMethods; }
  const std::vector<TMessageInfo>& OwnMessages() const { return FMessages; }

  // Look-ups through the class chain, most derived first; names compare
  // case-insensitively.  Null / empty when absent.
  PPropInfo FindProperty(std::string_view Name) const;
  const TFieldInfo* FindField(std::string_view Name) const;
  TMethod::TCode MethodAddress(std::string_view Name) const;
  const TMethodInfo* FindMethod(std::string_view Name) const;
  String MethodName(TMethod::TCode Code) const;
  TMessageHandler FindMessageHandler(UINT Msg) const;

 private:
  template <class T>
  friend class TClassBuilder;

  String FName;
  TClass FParent = nullptr;
  TTypeInfo FTypeInfo;
  TComponent* (*FFactory)(TComponent*) = nullptr;
  std::vector<std::unique_ptr<TPropInfo>> FProps;
  std::vector<TFieldInfo> FFields;
  std::vector<TMethodInfo> FMethods;
  std::vector<TMessageInfo> FMessages;
};

// A class reference of a component class with its virtual constructor
// (`NewClass.Create(AOwner)`).  Made from a class that can be constructed; a class
// reference converts to it where one is expected, as `ClassOf<TButton>()` given to
// ChangeComponentClass.
class TComponentClass {
 public:
  TComponentClass() = default;
  // Raises EInvalidCast if Class is not a constructible component class.
  TComponentClass(TClass Class);  // NOLINT(google-explicit-constructor): a class reference is one

  TComponent* Create(TComponent* AOwner) const;  // EInvalidOperation when empty
  TClass ClassType() const { return FClass; }
  operator TClass() const { return FClass; }
  const TMetaClass* operator->() const { return FClass; }
  explicit operator bool() const { return FClass != nullptr; }

 private:
  TClass FClass = nullptr;
};

// The class reference of T (`TButton` used as a value in the original).
template <class T>
TClass ClassOf() {
  return T::StaticClass();
}
