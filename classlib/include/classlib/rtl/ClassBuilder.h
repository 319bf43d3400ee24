#pragma once
// TClassBuilder<T>: builds a class's registry entry from member pointers, so the
// compiler checks every type.  Used in the class's source inside SX_IMPLEMENT_CLASS;
// see Classes.h for a complete example.

#include <functional>
#include <memory>
#include <type_traits>

#include "classlib/rtl/Object.h"

template <class U>
struct TTypeInfoOf<U*, std::enable_if_t<std::is_base_of_v<TObject, U>>> {
  static PTypeInfo Get() { return U::StaticClass()->ClassInfo(); }
};

// Options of the property just declared.
template <class T>
class TPropBuilder {
 public:
  explicit TPropBuilder(TPropInfo& Prop) : FProp(Prop) {}
  // The value not stored (ordinal kinds: integers, enumerations, Booleans, sets).
  TPropBuilder& Default(Int64 Value) {
    FProp.Default = Value;
    return *this;
  }
  template <class E>
  TPropBuilder& Default(TSet<E> Value) {
    FProp.Default = static_cast<Int64>(Value.Bits());
    return *this;
  }
  TPropBuilder& NoDefault() {
    FProp.Default = ::NoDefault;
    return *this;
  }
  TPropBuilder& Stored(bool Value) {
    FProp.Stored = Value;
    return *this;
  }
  TPropBuilder& Stored(bool (T::*IsStored)() const) {
    FProp.StoredFn = [IsStored](TObject* o) { return (static_cast<T*>(o)->*IsStored)(); };
    return *this;
  }
  // Gives the property another type info of the same C++ type (an int that is a colour).
  TPropBuilder& Type(PTypeInfo (*TypeFn)()) {
    FProp.TypeFn = TypeFn;
    return *this;
  }

 private:
  TPropInfo& FProp;
};

namespace sx_detail {

template <class T, class G>
using GetterValue = std::remove_cvref_t<std::invoke_result_t<G, T&>>;

[[noreturn]] void RaiseBadEnumValue(const TPropInfo& Prop, Int64 Value);
[[noreturn]] void RaiseBadObjectClass(const TPropInfo& Prop, const TObject* Value);

template <class T, class S, class V>
void Assign(T& Object, S Setter, V&& Value) {
  if constexpr (std::is_member_object_pointer_v<S>) std::invoke(Setter, Object) = std::forward<V>(Value);
  else std::invoke(Setter, Object, std::forward<V>(Value));
}

}  // namespace sx_detail

template <class T>
class TClassBuilder {
 public:
  using Self = T;

  static TClass Build(const char* Name) {
    static const auto holder = std::make_unique<TMetaClass>(TMetaClass::TKey());
    TMetaClass& m = *holder;
    m.FName = Name;
    if constexpr (!std::is_same_v<T, TObject>) m.FParent = T::inherited::StaticClass();
    m.FTypeInfo.Kind = tkClass;
    m.FTypeInfo.Name = Name;
    m.FTypeInfo.ClassType = &m;
    if constexpr (std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T> && !std::is_same_v<T, TObject>)
      m.FFactory = [](TComponent* AOwner) -> TComponent* { return Construct<T>(AOwner); };
    TClassBuilder builder(m);
    T::DefineClass(builder);
    return &m;
  }

  // A read-only published property.
  template <class G>
  TPropBuilder<T> Property(const char* Name, G Getter) {
    return AddProperty<G, std::nullptr_t>(Name, Getter, nullptr);
  }
  // A published property with read and write access.  Getter: a data member or a member
  // function returning the value; Setter: a data member or a member function taking it.
  template <class G, class S>
  TPropBuilder<T> Property(const char* Name, G Getter, S Setter) {
    return AddProperty<G, S>(Name, Getter, Setter);
  }

  // A published component field (`TButton* Button1`), bound by name to the owned
  // component of that name.
  template <class F, class U>
  void Field(const char* Name, F* U::*Member) {
    static_assert(std::is_base_of_v<U, T>);
    TFieldInfo f;
    f.Name = Name;
    f.ClassFn = &F::StaticClass;
    f.Get = [Member](TObject* o) -> TComponent* { return static_cast<T*>(o)->*Member; };
    f.Set = [Member](TObject* o, TComponent* c) {
      if (!c) {
        static_cast<T*>(o)->*Member = nullptr;
        return true;
      }
      F* typed = dynamic_cast<F*>(c);
      if (!typed) return false;
      static_cast<T*>(o)->*Member = typed;
      return true;
    };
    FClass.FFields.push_back(std::move(f));
  }

  // A published method, found by name when the reader binds an event to it.
  template <auto M>
  void Method(const char* Name) {
    using Thunk = MethodThunk<M>;
    static_assert(std::is_base_of_v<typename Thunk::TClassType, T>);
    FClass.FMethods.push_back(TMethodInfo{Name, Thunk::Code(), &typeid(typename Thunk::TSignature)});
  }

  // A message handler `void Handler(TMessage&)` for message number Msg.
  template <auto M>
  void Message(UINT Msg) {
    FClass.FMessages.push_back(TMessageInfo{Msg, [](TObject* o, TMessage& m) { (static_cast<T*>(o)->*M)(m); }});
  }

 private:
  explicit TClassBuilder(TMetaClass& Class) : FClass(Class) {}

  template <class G, class S>
  TPropBuilder<T> AddProperty(const char* Name, G Getter, S Setter) {
    using V = sx_detail::GetterValue<T, G>;
    constexpr bool kWritable = !std::is_same_v<S, std::nullptr_t>;
    auto p = std::make_unique<TPropInfo>();
    TPropInfo& prop = *p;
    prop.Name = Name;
    prop.DeclaringClass = &FClass;
    prop.TypeFn = &TTypeInfoOf<V>::Get;
    auto get = [Getter](TObject* o) -> V { return std::invoke(Getter, *static_cast<T*>(o)); };
    if constexpr (std::is_same_v<V, String>) {
      prop.GetStr = get;
      if constexpr (kWritable)
        prop.SetStr = [Setter](TObject* o, const String& v) { sx_detail::Assign(*static_cast<T*>(o), Setter, v); };
    } else if constexpr (IsEvent<V>::value) {
      prop.GetMethod = [get](TObject* o) { return get(o).Method(); };
      if constexpr (kWritable)
        prop.SetMethod = [Setter](TObject* o, const TMethod& v) {
          sx_detail::Assign(*static_cast<T*>(o), Setter, V(v));
        };
    } else if constexpr (std::is_pointer_v<V>) {
      using U = std::remove_pointer_t<V>;
      static_assert(std::is_base_of_v<TObject, U>, "object properties hold TObject classes");
      prop.GetObj = [get](TObject* o) -> TObject* { return get(o); };
      if constexpr (kWritable)
        prop.SetObj = [Setter, &prop](TObject* o, TObject* v) {
          U* typed = v ? dynamic_cast<U*>(v) : nullptr;
          if (v && !typed) sx_detail::RaiseBadObjectClass(prop, v);
          sx_detail::Assign(*static_cast<T*>(o), Setter, typed);
        };
    } else if constexpr (std::is_same_v<V, bool>) {
      prop.GetOrd = [get](TObject* o) -> Int64 { return get(o) ? 1 : 0; };
      if constexpr (kWritable)
        prop.SetOrd = [Setter](TObject* o, Int64 v) { sx_detail::Assign(*static_cast<T*>(o), Setter, v != 0); };
    } else if constexpr (std::is_integral_v<V>) {
      prop.GetOrd = [get](TObject* o) -> Int64 { return static_cast<Int64>(get(o)); };
      if constexpr (kWritable)
        prop.SetOrd = [Setter](TObject* o, Int64 v) {
          sx_detail::Assign(*static_cast<T*>(o), Setter, static_cast<V>(v));
        };
    } else if constexpr (std::is_enum_v<V>) {
      prop.GetOrd = [get](TObject* o) -> Int64 { return static_cast<Int64>(get(o)); };
      if constexpr (kWritable)
        prop.SetOrd = [Setter, &prop](TObject* o, Int64 v) {
          PTypeInfo ti = prop.PropType();
          if (ti->Kind == tkEnumeration && (v < 0 || v >= static_cast<Int64>(ti->EnumNames.size())))
            sx_detail::RaiseBadEnumValue(prop, v);
          sx_detail::Assign(*static_cast<T*>(o), Setter, static_cast<V>(static_cast<std::underlying_type_t<V>>(v)));
        };
    } else {
      // TSet<E>
      prop.GetOrd = [get](TObject* o) -> Int64 { return static_cast<Int64>(get(o).Bits()); };
      if constexpr (kWritable)
        prop.SetOrd = [Setter, &prop](TObject* o, Int64 v) {
          const std::size_t n = prop.PropType()->CompType->EnumNames.size();
          const std::uint64_t mask = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
          sx_detail::Assign(*static_cast<T*>(o), Setter, V::FromBits(static_cast<std::uint64_t>(v) & mask));
        };
    }
    FClass.FProps.push_back(std::move(p));
    return TPropBuilder<T>(prop);
  }

  TMetaClass& FClass;
};

// In the class's source file; the braces that follow are the body of DefineClass, with
// the builder named `c`.
#define SX_IMPLEMENT_CLASS(Self)                                  \
  TClass Self::StaticClass() {                                    \
    static const TClass info = TClassBuilder<Self>::Build(#Self); \
    return info;                                                  \
  }                                                               \
  void Self::DefineClass([[maybe_unused]] TClassBuilder<Self>& c)
