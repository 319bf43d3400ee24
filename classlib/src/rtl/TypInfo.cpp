/*
 * Reads and writes object properties through the accessor functions held in their TPropInfo, and
 * converts enumeration, set and named integer values to and from text. The overloads taking a name
 * resolve it with Need and pass on to those taking a PPropInfo, which test the accessors before
 * calling them. A getter's presence tells the property's kind, and a missing setter means
 * read-only; both failures raise EPropertyError. GetPropInfo and IsPublishedProp report an unknown
 * name by their result instead.
 */
#include "classlib/rtl/TypInfo.h"

#include <algorithm>

#include "classlib/rtl/Format.h"

namespace {

[[noreturn]] void RaiseProp(const String& What, PPropInfo Prop, const TObject* Instance) {
  throw EPropertyError(What + " " + Prop->Name + " of class " + Instance->ClassName());
}

[[noreturn]] void UnknownProp(std::string_view Name, const TObject* Instance) {
  throw EPropertyError("Unknown property " + String(Name) + " in class " + Instance->ClassName());
}

PPropInfo Need(TObject* Instance, std::string_view Name) {
  PPropInfo p = GetPropInfo(Instance, Name);
  if (!p) UnknownProp(Name, Instance);
  return p;
}

// GetOrd serves enumerations and sets as well as integers, so GetEnumProp, SetEnumProp and the set
// functions all pass through this check.
void CheckOrd(PPropInfo Prop, const TObject* Instance) {
  if (!Prop->GetOrd) RaiseProp("Not an ordinal property:", Prop, Instance);
}

}  // namespace

// Returns the number of properties listed. A descriptor that is null or not of a class gives 0 and
// an emptied list.
int GetPropList(PTypeInfo TypeInfo, TTypeKinds TypeKinds, TPropList& PropList, bool SortList) {
  PropList.clear();
  if (!TypeInfo || TypeInfo->Kind != tkClass || !TypeInfo->ClassType) return 0;
  std::vector<TClass> chain;
  for (TClass c = TypeInfo->ClassType; c; c = c->ClassParent()) chain.push_back(c);
  TPropList all;
  // Goes from the root class down, so a redeclared property replaces its ancestor's entry but
  // keeps that entry's place. With A and B in the parent, and A and C in the child, the result is
  // the child's A, then B, then C.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const auto& p : (*it)->OwnProperties()) {
      auto same = std::find_if(all.begin(), all.end(), [&](PPropInfo q) { return SameText(q->Name, p->Name); });
      if (same != all.end()) *same = p.get();
      else all.push_back(p.get());
    }
  }
  // Kinds are filtered after the merge: a redeclaration of an unwanted kind still hides the
  // ancestor's property, which would reappear if the filter came first.
  for (PPropInfo p : all)
    if (TypeKinds.Contains(p->Kind())) PropList.push_back(p);
  if (SortList)
    std::stable_sort(PropList.begin(), PropList.end(),
                     [](PPropInfo a, PPropInfo b) { return CompareText(a->Name, b->Name) < 0; });
  return static_cast<int>(PropList.size());
}

TPropList GetPropList(TObject* Instance) {
  TPropList list;
  GetPropList(Instance->ClassInfo(), tkAny, list, false);
  return list;
}

PPropInfo GetPropInfo(TClass Class, std::string_view PropName) {
  return Class ? Class->FindProperty(PropName) : nullptr;
}

PPropInfo GetPropInfo(const TObject* Instance, std::string_view PropName) {
  return Instance ? GetPropInfo(Instance->ClassType(), PropName) : nullptr;
}

bool IsPublishedProp(const TObject* Instance, std::string_view PropName) {
  return GetPropInfo(Instance, PropName) != nullptr;
}

// A StoredFn, when present, decides for this instance and the fixed Stored flag is ignored.
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo) {
  return PropInfo->StoredFn ? PropInfo->StoredFn(Instance) : PropInfo->Stored;
}

Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo) {
  CheckOrd(PropInfo, Instance);
  return PropInfo->GetOrd(Instance);
}

void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value) {
  CheckOrd(PropInfo, Instance);
  if (!PropInfo->SetOrd) RaiseProp("Cannot write the read-only property", PropInfo, Instance);
  PropInfo->SetOrd(Instance, Value);
}

String GetEnumProp(TObject* Instance, PPropInfo PropInfo) {
  return GetEnumName(PropInfo->PropType(), GetOrdProp(Instance, PropInfo));
}

void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  // The name is converted before anything is written, so an unknown one throws and leaves the
  // property as it was.
  const Int64 v = GetEnumValue(PropInfo->PropType(), Value);
  if (v < 0) throw EPropertyError("Invalid enumeration value '" + Value + "' for property " + PropInfo->Name);
  SetOrdProp(Instance, PropInfo, v);
}

String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets) {
  return SetToString(PropInfo->PropType(), GetOrdProp(Instance, PropInfo), Brackets);
}

void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  // StringToSet parses the whole text before SetOrdProp runs, so a bad element cannot leave a
  // half-changed set.
  SetOrdProp(Instance, PropInfo, StringToSet(PropInfo->PropType(), Value));
}

String GetStrProp(TObject* Instance, PPropInfo PropInfo) {
  if (!PropInfo->GetStr) RaiseProp("Not a string property:", PropInfo, Instance);
  return PropInfo->GetStr(Instance);
}

void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  // The getter is tested even though this is a write: it tells a property of another kind from a
  // read-only string, and the two get different messages.
  if (!PropInfo->GetStr) RaiseProp("Not a string property:", PropInfo, Instance);
  if (!PropInfo->SetStr) RaiseProp("Cannot write the read-only property", PropInfo, Instance);
  PropInfo->SetStr(Instance, Value);
}

TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo) {
  if (!PropInfo->GetObj) RaiseProp("Not an object property:", PropInfo, Instance);
  return PropInfo->GetObj(Instance);
}

void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value) {
  if (!PropInfo->GetObj) RaiseProp("Not an object property:", PropInfo, Instance);
  if (!PropInfo->SetObj) RaiseProp("Cannot write the read-only property", PropInfo, Instance);
  PropInfo->SetObj(Instance, Value);
}

TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo) {
  if (!PropInfo->GetMethod) RaiseProp("Not an event property:", PropInfo, Instance);
  return PropInfo->GetMethod(Instance);
}

void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value) {
  if (!PropInfo->GetMethod) RaiseProp("Not an event property:", PropInfo, Instance);
  if (!PropInfo->SetMethod) RaiseProp("Cannot write the read-only event property", PropInfo, Instance);
  PropInfo->SetMethod(Instance, Value);
}

Int64 GetOrdProp(TObject* Instance, std::string_view PropName) {
  return GetOrdProp(Instance, Need(Instance, PropName));
}
void SetOrdProp(TObject* Instance, std::string_view PropName, Int64 Value) {
  SetOrdProp(Instance, Need(Instance, PropName), Value);
}
String GetStrProp(TObject* Instance, std::string_view PropName) {
  return GetStrProp(Instance, Need(Instance, PropName));
}
void SetStrProp(TObject* Instance, std::string_view PropName, const String& Value) {
  SetStrProp(Instance, Need(Instance, PropName), Value);
}
TObject* GetObjectProp(TObject* Instance, std::string_view PropName) {
  return GetObjectProp(Instance, Need(Instance, PropName));
}
TMethod GetMethodProp(TObject* Instance, std::string_view PropName) {
  return GetMethodProp(Instance, Need(Instance, PropName));
}
void SetMethodProp(TObject* Instance, std::string_view PropName, const TMethod& Value) {
  SetMethodProp(Instance, Need(Instance, PropName), Value);
}

// Value is used as an index into EnumNames; one outside the list gives an empty string, not an
// exception.
String GetEnumName(PTypeInfo TypeInfo, Int64 Value) {
  if (!TypeInfo || Value < 0 || Value >= static_cast<Int64>(TypeInfo->EnumNames.size())) return {};
  return TypeInfo->EnumNames[static_cast<std::size_t>(Value)];
}

// Returns the position of the first matching name, or -1 for no match or a null TypeInfo.
// SetEnumProp and StringToSet rely on the negative result to detect bad names.
Int64 GetEnumValue(PTypeInfo TypeInfo, std::string_view Name) {
  if (!TypeInfo) return -1;
  for (std::size_t i = 0; i < TypeInfo->EnumNames.size(); ++i)
    if (SameText(TypeInfo->EnumNames[i], Name)) return static_cast<Int64>(i);
  return -1;
}

// Bit i stands for the element type's name number i. With the names A, B and C, the value 5 has
// bits 0 and 2 set and gives "[A,C]", or "A,C" without Brackets. Bits that have no name are left
// out of the text.
String SetToString(PTypeInfo SetType, Int64 Value, bool Brackets) {
  String s;
  PTypeInfo comp = SetType->CompType;
  const auto bits = static_cast<std::uint64_t>(Value);
  // The limit of 64 keeps the shift within the width of the value; a shift by 64 or more would be
  // undefined.
  for (std::size_t i = 0; i < comp->EnumNames.size() && i < 64; ++i) {
    if (bits & (std::uint64_t{1} << i)) {
      if (!s.empty()) s += ',';
      s += comp->EnumNames[i];
    }
  }
  return Brackets ? "[" + s + "]" : s;
}

// Reverses SetToString: with the names A, B and C, "[A, C]" gives 1 | 4 = 5. The brackets are
// optional, and an empty text or "[]" gives 0.
Int64 StringToSet(PTypeInfo SetType, const String& Value) {
  std::string_view v = Value;
  auto trim = [](std::string_view x) {
    while (!x.empty() && x.front() == ' ') x.remove_prefix(1);
    while (!x.empty() && x.back() == ' ') x.remove_suffix(1);
    return x;
  };
  v = trim(v);
  if (!v.empty() && v.front() == '[') {
    // A lone "[" also fails here, since its last character is not "]". The text therefore has at
    // least two characters when the next line subtracts 2 from its size.
    if (v.back() != ']') throw EConvertError("Invalid set '" + Value + "': missing ]");
    v = trim(v.substr(1, v.size() - 2));
  }
  std::uint64_t bits = 0;
  while (!v.empty()) {
    std::size_t comma = v.find(',');
    // Without a comma, find returns npos and substr takes the whole rest; the loop then ends at
    // the break below.
    std::string_view name = trim(v.substr(0, comma));
    const Int64 e = GetEnumValue(SetType->CompType, name);
    // Elements numbered 64 and up have no bit in the result, so they are refused along with
    // unknown names.
    if (e < 0 || e >= 64) throw EConvertError("Invalid set element '" + String(name) + "' for " + SetType->Name);
    bits |= std::uint64_t{1} << e;
    if (comma == std::string_view::npos) break;
    v = v.substr(comma + 1);
  }
  return static_cast<Int64>(bits);
}

// The first matching name wins. Value is written only on success, so a caller can preset a
// fallback.
bool IdentToInt(PTypeInfo IntType, std::string_view Ident, Int64& Value) {
  if (!IntType) return false;
  for (const auto& [name, v] : IntType->IntIdents)
    if (SameText(name, Ident)) {
      Value = v;
      return true;
    }
  return false;
}

// When several names share a value, the first one listed is returned; Ident stays untouched if
// there is none.
bool IntToIdent(PTypeInfo IntType, Int64 Value, String& Ident) {
  if (!IntType) return false;
  for (const auto& [name, v] : IntType->IntIdents)
    if (v == Value) {
      Ident = name;
      return true;
    }
  return false;
}
