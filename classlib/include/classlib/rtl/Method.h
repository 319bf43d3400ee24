#pragma once
// TMethod and typed events.
//
// A TMethod is the value of an event property: a code address and the object it is
// bound to.  The code is the address of a trampoline made from a member pointer
// (MethodThunk<&TForm1::Button1Click>::Call), so two bindings of the same method compare
// equal and the class registry can find the method's published name from its code.
//
//   Button1->OnClick = MakeEvent<&TForm1::Button1Click>(this);
//   OnClick(this);  // raising an unassigned event does nothing

#include <type_traits>
#include <typeinfo>

class TObject;

struct TMethod {
  using TCode = void (*)();  // type-erased trampoline; cast back only to its own type
  TCode Code = nullptr;
  TObject* Data = nullptr;

  bool Assigned() const { return Code != nullptr; }
  friend bool operator==(const TMethod&, const TMethod&) = default;
};

template <auto M>
struct MethodThunk;

// The trampoline of a member function `void T::M(Args...)`.
template <class T, class... Args, void (T::*M)(Args...)>
struct MethodThunk<M> {
  using TClassType = T;
  using TSignature = void (*)(TObject*, Args...);
  static void Call(TObject* Self, Args... A) { (static_cast<T*>(Self)->*M)(static_cast<Args>(A)...); }
  static TMethod::TCode Code() { return reinterpret_cast<TMethod::TCode>(&Call); }
};

// An event of signature `void(Args...)` on the handler's side.  Holds a TMethod; calling
// an unassigned event does nothing.
template <class... Args>
class TEvent {
 public:
  using TSignature = void (*)(TObject*, Args...);

  TEvent() = default;
  // Wraps a raw value (from SetMethodProp, the reader, a saved list); the caller vouches
  // that the code was made for this signature.
  explicit TEvent(const TMethod& Method) : FMethod(Method) {}

  template <auto M, class T>
  static TEvent Bind(T* Object) {
    using Thunk = MethodThunk<M>;
    static_assert(std::is_same_v<typename Thunk::TSignature, TSignature>,
                  "the method's parameters differ from the event's");
    static_assert(std::is_base_of_v<typename Thunk::TClassType, T>, "the object lacks this method");
    return TEvent(TMethod{Thunk::Code(), static_cast<typename Thunk::TClassType*>(Object)});
  }

  const TMethod& Method() const { return FMethod; }
  bool Assigned() const { return FMethod.Code != nullptr; }
  explicit operator bool() const { return Assigned(); }
  void operator()(Args... A) const {
    if (FMethod.Code) reinterpret_cast<TSignature>(FMethod.Code)(FMethod.Data, static_cast<Args>(A)...);
  }
  friend bool operator==(const TEvent&, const TEvent&) = default;

 private:
  TMethod FMethod;
};

template <class E>
struct IsEvent : std::false_type {};
template <class... Args>
struct IsEvent<TEvent<Args...>> : std::true_type {};

template <class Sig>
struct EventOfSignature;
template <class... Args>
struct EventOfSignature<void (*)(TObject*, Args...)> {
  using type = TEvent<Args...>;
};

// MakeEvent<&TForm1::FormCreate>(this): the event type follows from the method.
template <auto M, class T>
auto MakeEvent(T* Object) {
  using E = typename EventOfSignature<typename MethodThunk<M>::TSignature>::type;
  return E::template Bind<M>(Object);
}

// procedure(Sender: TObject) of object
using TNotifyEvent = TEvent<TObject*>;
