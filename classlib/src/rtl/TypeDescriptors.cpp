/*
 * Supplies the type descriptors for basic kinds and for enumerations, and raises the errors for
 * property values that do not fit their type. The basic descriptors are function-local statics,
 * built on the first call and the same object on each later one.
 */
#include "classlib/rtl/TypeDescriptors.h"

#include <memory>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/rtl/Format.h"

PTypeInfo BooleanTypeInfo() {
  // The order matters: a name's position is its ordinal, so False must be 0 and True 1.
  static const TTypeInfo info{.Kind = tkEnumeration, .Name = "Boolean", .EnumNames = {"False", "True"}};
  return &info;
}

PTypeInfo IntegerTypeInfo() {
  static const TTypeInfo info{.Kind = tkInteger, .Name = "Integer"};
  return &info;
}

PTypeInfo Int64TypeInfo() {
  static const TTypeInfo info{.Kind = tkInt64, .Name = "Int64"};
  return &info;
}

PTypeInfo StringTypeInfo() {
  static const TTypeInfo info{.Kind = tkUString, .Name = "String"};
  return &info;
}

// Names get ordinals from 0 in list order, so "a, b" makes a 0 and b 1; blank items are skipped
// and take no ordinal. Each call builds a new descriptor, even for a name used before.
PTypeInfo MakeEnumTypeInfo(const char* TypeName, std::string_view CommaSeparatedNames) {
  // Kept for the program's lifetime, like the static tables of the other kinds.
  static std::vector<std::unique_ptr<TTypeInfo>> infos;
  auto info = std::make_unique<TTypeInfo>();
  info->Kind = tkEnumeration;
  info->Name = TypeName;
  std::size_t start = 0;
  while (start <= CommaSeparatedNames.size()) {
    std::size_t comma = CommaSeparatedNames.find(',', start);
    if (comma == std::string_view::npos) comma = CommaSeparatedNames.size();
    std::string_view item = CommaSeparatedNames.substr(start, comma - start);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\n' || item.front() == '\t'))
      item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\n' || item.back() == '\t')) item.remove_suffix(1);
    if (!item.empty()) info->EnumNames.emplace_back(item);
    start = comma + 1;
  }
  infos.push_back(std::move(info));
  // The vector holds pointers, so this address stays valid when later calls make it grow.
  return infos.back().get();
}

namespace sx_detail {

void RaiseBadEnumValue(const TPropInfo& Prop, Int64 Value) {
  throw EPropertyError(
      Format("Value %d is out of range for property %s of class %s (type %s)",
             {static_cast<long long>(Value), Prop.Name, Prop.DeclaringClass->ClassName(), Prop.PropType()->Name}));
}

void RaiseBadObjectClass(const TPropInfo& Prop, const TObject* Value) {
  throw EPropertyError(
      Format("Property %s of class %s takes a %s, not a %s",
             {Prop.Name, Prop.DeclaringClass->ClassName(), Prop.PropType()->Name, Value->ClassName()}));
}

}  // namespace sx_detail
