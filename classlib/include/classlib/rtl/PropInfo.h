#pragma once
// A published property's descriptor: name, type, accessors, default and stored flag.
// Built by TClassBuilder from member pointers; read by TypInfo, the reader and the writer.

#include <functional>
#include <limits>

#include "classlib/rtl/Method.h"
#include "classlib/rtl/TypeDescriptors.h"

class TObject;

// Default of an ordinal property that has none: its value is always stored.
inline constexpr Int64 NoDefault = std::numeric_limits<Int64>::min();

struct TPropInfo {
  String Name;
  PTypeInfo (*TypeFn)() = nullptr;  // resolved on use: a class may name itself in a property
  TClass DeclaringClass = nullptr;
  Int64 Default = NoDefault;  // ordinal kinds only
  bool Stored = true;
  std::function<bool(TObject*)> StoredFn;  // when set, decides instead of Stored

  // Accessors; the pair that matches the kind is set.  A null setter is a read-only
  // property (GetPropInfo finds it; Set...Prop raises EPropertyError).
  std::function<Int64(TObject*)> GetOrd;
  std::function<void(TObject*, Int64)> SetOrd;
  std::function<String(TObject*)> GetStr;
  std::function<void(TObject*, const String&)> SetStr;
  std::function<TObject*(TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  std::function<TMethod(TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;

  PTypeInfo PropType() const { return TypeFn(); }
  TTypeKind Kind() const { return TypeFn()->Kind; }
  bool Writable() const { return SetOrd || SetStr || SetObj || SetMethod; }
};
using PPropInfo = const TPropInfo*;
