#pragma once
// TObject: the root of every class of the library, with class references and message
// dispatch.  A class declares its published surface once: SX_DECLARE_CLASS in the class
// body, and SX_IMPLEMENT_CLASS in its source with the registrations (see Classes.h).

#include <utility>

#include "classlib/rtl/Message.h"
#include "classlib/rtl/MetaClass.h"

template <class T>
class TClassBuilder;
class TComponent;
// Defined with the forms (CustomForm.h): a form of class T without its form resource.
template <class T>
T* CreateNewForm(TComponent* AOwner);

// Put first in the class body of every class derived from TObject.  Leaves the access
// public.  Provides `inherited`, StaticClass(), ClassType() and Inherited(Message), the
// call a message handler makes to pass its message on to the parent class's handling.
// Self and Parent are class names (a base, a template argument), which parentheses would
// not leave names.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define SX_DECLARE_CLASS(Self, Parent)                                                      \
 public:                                                                                    \
  using inherited = Parent;                                                                 \
  static TClass StaticClass();                                                              \
  TClass ClassType() const override { return StaticClass(); }                               \
                                                                                            \
 protected:                                                                                 \
  void Inherited(TMessage& Message) { this->DispatchFrom(Parent::StaticClass(), Message); } \
                                                                                            \
 private:                                                                                   \
  friend class TClassBuilder<Self>;                                                         \
  static void DefineClass(TClassBuilder<Self>& c);                                          \
                                                                                            \
 public:                                                                                    \
  /* For a form class: TMyForm::CreateNew(AOwner), a form made without its resource. */     \
  template <class SxForm = Self>                                                            \
  static SxForm* CreateNew(TComponent* AOwner) {                                            \
    return CreateNewForm<SxForm>(AOwner);                                                   \
  }
// NOLINTEND(bugprone-macro-parentheses)

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->ClassName(); }
  TClass ClassParent() const { return ClassType()->ClassParent(); }
  bool InheritsFrom(TClass Ancestor) const { return ClassType()->InheritsFrom(Ancestor); }
  PTypeInfo ClassInfo() const { return ClassType()->ClassInfo(); }

  // Published methods of this object's class chain.
  TMethod::TCode MethodAddress(std::string_view Name) const { return ClassType()->MethodAddress(Name); }
  String MethodName(TMethod::TCode Code) const { return ClassType()->MethodName(Code); }

  // Looks Message.Msg up in the handler tables from the object's class upwards; the
  // first handler found runs, otherwise DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  // Runs once the most derived constructor has finished (Construct, the class
  // factory): work that needs the whole object, such as a form reading its resource.
  virtual void AfterConstruction() {}
  // Runs before the destructor, while the whole object still exists; components tear
  // down their ownership here.
  virtual void BeforeDestruction() {}
  // Destroys a heap object: BeforeDestruction, then delete (unless DeleteDeferred).
  void Free();

 protected:
  // Asked by Free once BeforeDestruction has run: true keeps the memory for now, and the
  // class deletes the object itself later (a component whose handler is still running).
  virtual bool DeleteDeferred() { return false; }
  // Dispatch starting at Start (a class of this object's chain).
  void DispatchFrom(TClass Start, TMessage& Message);

 private:
  friend class TClassBuilder<TObject>;
  static void DefineClass(TClassBuilder<TObject>& c);
};

// Creates a heap object and completes it with AfterConstruction; if that fails the
// object is freed and the exception passes on.  TComponentClass::Create goes through here.
template <class T, class... Args>
T* Construct(Args&&... A) {
  T* object = new T(std::forward<Args>(A)...);
  try {
    object->AfterConstruction();
  } catch (...) {
    object->Free();
    throw;
  }
  return object;
}

// Free for possibly null pointers: FreeObject(p) is a no-op when p is null.
inline void FreeObject(TObject* Object) {
  if (Object) Object->Free();
}

template <class T>
void FreeAndNil(T*& Object) {
  T* o = Object;
  Object = nullptr;
  if (o) o->Free();
}

// unique_ptr deleter that goes through Free.
struct TFreeDeleter {
  void operator()(TObject* Object) const { Object->Free(); }
};
