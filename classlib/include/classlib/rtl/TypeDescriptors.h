#pragma once
// Run-time type information of property types.
//
// Every published property has a TTypeInfo describing its type.  Built-in C++ types map
// on their own (int -> tkInteger, bool -> tkEnumeration "Boolean", String -> tkUString,
// TSet<E> -> tkSet, T* for a TObject class -> tkClass, TEvent<...> -> tkMethod).
// Enumerations and integer types with identifiers are declared once next to the type:
//
//   // header
//   enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
//   SX_DECLARE_ENUM(TAlign)
//   // source: names in ordinal order, checked against the enumerators at compile time
//   SX_DEFINE_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)
//
//   enum TColor : std::int32_t {};                    // an integer with named values
//   SX_DECLARE_INTEGER_TYPE(TColor)
//   SX_DEFINE_INTEGER_TYPE(TColor, {{"clBlack", 0}, {"clBtnFace", -16777201}})

#include <cstdint>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "classlib/rtl/Exception.h"
#include "classlib/rtl/Method.h"
#include "classlib/rtl/Set.h"

using Int64 = std::int64_t;

class TMetaClass;
using TClass = const TMetaClass*;

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString
};
using TTypeKinds = TSet<TTypeKind>;

inline constexpr TTypeKinds tkAny = TTypeKinds::FromBits((std::uint64_t{1} << (tkUString + 1)) - 1);
inline constexpr TTypeKinds tkMethods = {tkMethod};
inline constexpr TTypeKinds tkProperties = tkAny - tkMethods;

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  // tkEnumeration: the names of ordinals 0..n-1.
  std::vector<String> EnumNames;
  // tkInteger: named values written as identifiers (colours, character sets).
  std::vector<std::pair<String, Int64>> IntIdents;
  // tkSet: the element type (an enumeration).
  const TTypeInfo* CompType = nullptr;
  // tkClass: the class.
  TClass ClassType = nullptr;
  // tkMethod: the trampoline signature, so a method is only bound to a matching event.
  const std::type_info* MethodSignature = nullptr;
};
using PTypeInfo = const TTypeInfo*;

// TTypeInfoOf<V>::Get() is the type information of V.  Undefined for a type nobody
// declared, so a property of an undeclared type does not compile.
template <class V, class = void>
struct TTypeInfoOf;

PTypeInfo BooleanTypeInfo();
PTypeInfo IntegerTypeInfo();
PTypeInfo Int64TypeInfo();
PTypeInfo StringTypeInfo();

template <>
struct TTypeInfoOf<bool> {
  static PTypeInfo Get() { return BooleanTypeInfo(); }
};
template <class V>
struct TTypeInfoOf<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool> && (sizeof(V) < 8)>> {
  static PTypeInfo Get() { return IntegerTypeInfo(); }
};
template <class V>
struct TTypeInfoOf<V, std::enable_if_t<std::is_integral_v<V> && (sizeof(V) == 8)>> {
  static PTypeInfo Get() { return Int64TypeInfo(); }
};
template <>
struct TTypeInfoOf<String> {
  static PTypeInfo Get() { return StringTypeInfo(); }
};
template <class E>
struct TTypeInfoOf<TSet<E>> {
  static PTypeInfo Get() {
    static const TTypeInfo info{
        .Kind = tkSet, .Name = "set of " + TTypeInfoOf<E>::Get()->Name, .CompType = TTypeInfoOf<E>::Get()};
    return &info;
  }
};
template <class... Args>
struct TTypeInfoOf<TEvent<Args...>> {
  static PTypeInfo Get() {
    static const TTypeInfo info{
        .Kind = tkMethod, .Name = "event", .MethodSignature = &typeid(typename TEvent<Args...>::TSignature)};
    return &info;
  }
};
// TTypeInfoOf<T*> for classes is in ClassBuilder.h (it needs T::StaticClass).

// Builds an enumeration's info from the stringised enumerator list.
PTypeInfo MakeEnumTypeInfo(const char* TypeName, std::string_view CommaSeparatedNames);

namespace sx_detail {
template <class E, std::size_t N>
constexpr bool IsDense(const E (&values)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<std::size_t>(values[i]) != i) return false;
  return true;
}
}  // namespace sx_detail

#define SX_DECLARE_ENUM(E)  \
  template <>               \
  struct TTypeInfoOf<E> {   \
    static PTypeInfo Get(); \
  };

#define SX_DEFINE_ENUM(E, ...)                                                      \
  static_assert(sx_detail::IsDense<E>({__VA_ARGS__}),                               \
                #E ": list every enumerator once, in ordinal order starting at 0"); \
  PTypeInfo TTypeInfoOf<E>::Get() {                                                 \
    static const PTypeInfo info = MakeEnumTypeInfo(#E, #__VA_ARGS__);               \
    return info;                                                                    \
  }

#define SX_DECLARE_INTEGER_TYPE(T) SX_DECLARE_ENUM(T)

#define SX_DEFINE_INTEGER_TYPE(T, ...)                                                    \
  PTypeInfo TTypeInfoOf<T>::Get() {                                                       \
    static const TTypeInfo info{.Kind = tkInteger, .Name = #T, .IntIdents = __VA_ARGS__}; \
    return &info;                                                                         \
  }
