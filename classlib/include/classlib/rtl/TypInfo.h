#pragma once
// Access to published properties by descriptor or by name.  Failures raise
// EPropertyError naming the property and the class.

#include <vector>

#include "classlib/rtl/Object.h"
#include "classlib/rtl/PropInfo.h"

// Sized to the class: no class has too many properties for it.
using TPropList = std::vector<PPropInfo>;

// Fills PropList with the published properties of the class whose type info is
// TypeInfo (inherited ones included; a redeclared one once, in its most derived form)
// whose kind is in TypeKinds; sorted ascending by name, case-insensitively, when
// SortList, otherwise in declaration order, ancestors first.  Returns the count.
int GetPropList(PTypeInfo TypeInfo, TTypeKinds TypeKinds, TPropList& PropList, bool SortList = true);
TPropList GetPropList(TObject* Instance);  // all kinds, declaration order

PPropInfo GetPropInfo(TClass Class, std::string_view PropName);  // null if none
PPropInfo GetPropInfo(const TObject* Instance, std::string_view PropName);
bool IsPublishedProp(const TObject* Instance, std::string_view PropName);
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);

Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value);
String GetEnumProp(TObject* Instance, PPropInfo PropInfo);
void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets = false);
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
String GetStrProp(TObject* Instance, PPropInfo PropInfo);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo);
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
TMethod GetMethodProp(TObject* Instance, PPropInfo PropInfo);
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const TMethod& Value);

// By name: EPropertyError "Unknown property X in class TY" when there is none.
Int64 GetOrdProp(TObject* Instance, std::string_view PropName);
void SetOrdProp(TObject* Instance, std::string_view PropName, Int64 Value);
String GetStrProp(TObject* Instance, std::string_view PropName);
void SetStrProp(TObject* Instance, std::string_view PropName, const String& Value);
TObject* GetObjectProp(TObject* Instance, std::string_view PropName);
TMethod GetMethodProp(TObject* Instance, std::string_view PropName);
void SetMethodProp(TObject* Instance, std::string_view PropName, const TMethod& Value);

// Enumerations: the name of an ordinal ("" when out of range), the ordinal of a name
// (case-insensitive; -1 when unknown).
String GetEnumName(PTypeInfo TypeInfo, Int64 Value);
Int64 GetEnumValue(PTypeInfo TypeInfo, std::string_view Name);
// Sets of an enumeration: "a,b" (or "[a,b]"); EConvertError on an unknown name.
String SetToString(PTypeInfo SetType, Int64 Value, bool Brackets = false);
Int64 StringToSet(PTypeInfo SetType, const String& Value);
// Named integers (colours, character sets).
bool IdentToInt(PTypeInfo IntType, std::string_view Ident, Int64& Value);
bool IntToIdent(PTypeInfo IntType, Int64 Value, String& Ident);
