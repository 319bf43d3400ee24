/*
 * Rebuilds components from a binary stream and loads forms from resources. Small readers decode
 * typed values and throw with the stream offset; on top of them, properties are set through type
 * information and child components are created recursively. References to other components are
 * queued by name while the tree is read and resolved once it is complete, after which the
 * components are told they are loaded. The reader carries the current root, owner, parent and
 * nesting depth as state. For a form, the resources of its class chain are applied in turn,
 * ancestors first.
 */
#include "classlib/classes/Reader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/classes/Component.h"
#include "classlib/rtl/Format.h"
#include "classlib/classes/MemoryStream.h"
#include "classlib/classes/ObjectText.h"
#include "classlib/classes/ResourceStream.h"
#include "classlib/rtl/TypInfo.h"
#include "platform/Resources.h"
#include "platform/ScopedValue.h"
#include "platform/TextConv.h"

SX_IMPLEMENT_CLASS(TReader) {}

namespace {

// A block of a memory stream seen as a stream of its own, without copying it.
class TMemoryBlock : public TCustomMemoryStream {
 public:
  // Points into memory that belongs to another stream, so the block must not outlive that stream
  // or a change of its buffer.
  TMemoryBlock(const void* Ptr, Int64 Size) { SetPointer(Ptr, Size); }
  // Reports zero bytes written, which makes the view read-only.
  Int64 Write(const void* /*Buffer*/, Int64 /*Count*/) override { return 0; }
};

const char* ValueTypeName(TValueType t) {
  switch (t) {
    case vaNull: return "end of list";
    case vaList: return "list";
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: return "integer";
    case vaString: return "string";
    case vaIdent: return "identifier";
    case vaFalse:
    case vaTrue: return "Boolean";
    case vaSet: return "set";
    case vaBinary: return "binary data";
    case vaNil: return "nil";
  }
  return "unknown value";
}

// Gives error messages something to show for a component without a name.
String ComponentLabel(const TComponent* c) { return c->Name().empty() ? c->ClassName() : c->Name(); }

}  // namespace

TReader::TReader(TStream* Stream) : TFiler(Stream) {}

TReader::~TReader() = default;

Int64 TReader::Position() const { return FStream->Position(); }

// The offset is where the stream stands now, often behind the faulty item, so callers that want
// its start seek back first. SourceLine searches messages for the words "stream offset" and a
// number; keep the wording in step.
void TReader::Error(const String& Message) const {
  throw EReadError(Format("%s (at stream offset %d)", {Message, static_cast<long long>(FStream->Position())}));
}

void TReader::ReadBytes(void* Buffer, Int64 Count) { FStream->ReadBuffer(Buffer, Count); }

std::uint8_t TReader::ReadByte() {
  std::uint8_t b = 0;
  ReadBytes(&b, 1);
  return b;
}

// Reads and steps back, so the stream must be able to seek. At the end of the stream the read
// fails like any other.
std::uint8_t TReader::PeekByte() {
  const std::uint8_t b = ReadByte();
  FStream->Seek(-1, soCurrent);
  return b;
}

// Reads a four-byte little-endian length: 05 01 00 00 is 261. Checking it against both the limit
// and the bytes left means a corrupt length fails here, before a caller allocates or seeks by it.
Int64 TReader::ReadLength(Int64 Limit) {
  unsigned char len[4];
  ReadBytes(len, 4);
  // The bytes are widened before shifting, as a last byte of 0x80 or more shifted by 24 would not
  // fit in a 32-bit int.
  const Int64 n = static_cast<Int64>(len[0]) | (static_cast<Int64>(len[1]) << 8) | (static_cast<Int64>(len[2]) << 16) |
                  (static_cast<Int64>(len[3]) << 24);
  const Int64 left = FStream->Size() - FStream->Position();
  if (n > Limit)
    Error(Format("A length of %d bytes exceeds the limit of %d",
                 {static_cast<long long>(n), static_cast<long long>(Limit)}));
  if (n > left)
    Error(Format("A length of %d bytes exceeds the %d bytes left in the stream",
                 {static_cast<long long>(n), static_cast<long long>(left)}));
  return n;
}

void TReader::ReadSignature() {
  char sig[4] = {};
  if (FStream->Read(sig, 4) != 4 || std::memcmp(sig, kFilerSignature, 4) != 0)
    throw EReadError("Invalid stream format: the component stream signature TPF0 is missing at offset 0");
}

TValueType TReader::ReadValue() {
  const std::uint8_t b = ReadByte();
  if (b > vaNil) {
    // Steps back so that the message names the offset of the bad byte itself.
    FStream->Seek(-1, soCurrent);
    Error(Format("Invalid value type %d", {static_cast<int>(b)}));
  }
  return static_cast<TValueType>(b);
}

TValueType TReader::NextValue() {
  const TValueType t = ReadValue();
  FStream->Seek(-1, soCurrent);
  return t;
}

// True at an end mark, and also where a name of length zero comes next. ReadProperty therefore
// does not see an empty name when called from ReadData.
bool TReader::EndOfList() { return PeekByte() == vaNull; }

void TReader::ReadListBegin() {
  const TValueType t = ReadValue();
  if (t != vaList) Error(String("Expected a list, found ") + ValueTypeName(t));
}

void TReader::ReadListEnd() {
  const TValueType t = ReadValue();
  if (t != vaNull) Error(String("Expected the end of a list, found ") + ValueTypeName(t));
}

// Accepts each of the four widths, so callers need not care which one the writer chose.
Int64 TReader::ReadInteger() {
  const TValueType t = ReadValue();
  int n = 0;
  switch (t) {
    case vaInt8: n = 1; break;
    case vaInt16: n = 2; break;
    case vaInt32: n = 4; break;
    case vaInt64: n = 8; break;
    default: Error(String("Expected an integer, found ") + ValueTypeName(t));
  }
  unsigned char buf[8];
  ReadBytes(buf, n);
  std::uint64_t u = 0;
  for (int i = 0; i < n; ++i) u |= static_cast<std::uint64_t>(buf[i]) << (8 * i);
  // Copies the sign into the upper bytes: a vaInt8 of FE becomes FFFFFFFFFFFFFFFE, which is -2.
  // The n < 8 test also avoids a shift by 64, which is undefined.
  if (n < 8 && (buf[n - 1] & 0x80)) u |= ~std::uint64_t{0} << (8 * n);  // sign extension
  return static_cast<Int64>(u);
}

bool TReader::ReadBoolean() {
  const TValueType t = ReadValue();
  if (t != vaTrue && t != vaFalse) Error(String("Expected True or False, found ") + ValueTypeName(t));
  return t == vaTrue;
}

String TReader::ReadString() {
  const TValueType t = ReadValue();
  if (t != vaString) Error(String("Expected a string, found ") + ValueTypeName(t));
  const Int64 n = ReadLength();
  String s(static_cast<std::size_t>(n), '\0');
  ReadBytes(s.data(), n);
  return s;
}

// The constants have type bytes of their own and no text in the stream. Turning them back into
// words lets the enumeration code look up a Boolean like any other name.
String TReader::ReadIdent() {
  const TValueType t = ReadValue();
  switch (t) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    default: Error(String("Expected an identifier, found ") + ValueTypeName(t));
  }
}

// A one-byte length and the bytes, without a type byte in front, so a name has at most 255 bytes.
String TReader::ReadStr() {
  const std::uint8_t n = ReadByte();
  String s(n, '\0');
  ReadBytes(s.data(), n);
  return s;
}

// Steps over one value of any type, nested lists included, without storing it.
void TReader::SkipValue() {
  const TValueType t = ReadValue();
  switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: return;
    case vaInt8: FStream->Seek(1, soCurrent); break;
    case vaInt16: FStream->Seek(2, soCurrent); break;
    case vaInt32: FStream->Seek(4, soCurrent); break;
    case vaInt64: FStream->Seek(8, soCurrent); break;
    case vaString: FStream->Seek(ReadLength(), soCurrent); break;
    case vaBinary: FStream->Seek(ReadLength(kMaxBinaryLength), soCurrent); break;
    case vaIdent: ReadStr(); break;
    case vaSet:
      // Reads through the element names up to and including the empty one that ends the set.
      while (!ReadStr().empty()) {}
      break;
    case vaList: {
      // Lists count on the same FDepth as nested components, so the limit covers both together.
      platform::ScopedValue depth(FDepth, FDepth + 1);
      if (FDepth > kMaxNesting) Error(Format("Lists nested deeper than %d levels", {kMaxNesting}));
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    }
  }
  // Seeking past the end need not fail by itself, so a truncated integer is caught here.
  if (FStream->Position() > FStream->Size()) Error("Unexpected end of stream");
}

// Called back from the target's DefineProperties while ReadProperty waits. The target offers its
// extra properties one after another, and just the one whose name matches FPropName gets to read.
void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& /*WriteData*/,
                             bool /*HasData*/) {
  if (FPropHandled || !ReadData || !SameText(Name, FPropName)) return;
  // Tells ReadProperty that the name was known, and keeps a second definition of the same name
  // from reading on.
  FPropHandled = true;
  ReadData(this);
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& /*WriteData*/,
                                   bool /*HasData*/) {
  if (FPropHandled || !ReadData || !SameText(Name, FPropName)) return;
  FPropHandled = true;
  const TValueType t = ReadValue();
  if (t != vaBinary) Error(String("Expected binary data, found ") + ValueTypeName(t));
  const Int64 n = ReadLength(kMaxBinaryLength);
  if (auto* memory = dynamic_cast<TCustomMemoryStream*>(FStream)) {
    // ReadLength has made sure that n bytes follow, so the block stays inside the memory of the
    // stream.
    TMemoryBlock block(static_cast<const unsigned char*>(memory->Memory()) + FStream->Position(), n);
    // Moves past the data before the callback runs, so this stream stands at the next item however
    // little of the block the callback reads.
    FStream->Seek(n, soCurrent);
    ReadData(&block);
    return;
  }
  // Other streams cannot lend their memory, so the data is copied and the callback reads it from
  // the start of the copy.
  TMemoryStream data;
  data.SetSize(n);
  ReadBytes(data.Memory(), n);
  data.SetPosition(0);
  ReadData(&data);
}

// Asks the FFindComponentClass hook first, then the fields declared by the root's class and its
// ancestors, then the registered classes. A component that is declared as a field of the form thus
// needs no registration. Does not return null: an unknown class throws.
TClass TReader::FindComponentClass(const String& ClassName) const {
  if (FFindComponentClass)
    if (TClass c = FFindComponentClass(ClassName)) return c;
  if (FRoot)
    for (TClass c = FRoot->ClassType(); c; c = c->ClassParent())
      for (const TFieldInfo& f : c->OwnFields())
        if (SameText(f.ClassFn()->ClassName(), ClassName)) return f.ClassFn();
  if (TClass c = GetClass(ClassName)) return c;
  throw EClassNotFound(Format("Class %s not found (at stream offset %d): register it with RegisterClass",
                              {ClassName, static_cast<long long>(FStream->Position())}));
}

// If another global component holds the name Form1, tries Form1_1, then Form1_2 and so on. The
// root itself does not count as a clash, so reading into the same root again keeps its name.
String TReader::UniqueRootName(const String& Name) const {
  String result = Name;
  for (int i = 1;; ++i) {
    TComponent* other = FindGlobalComponent(result);
    if (!other || other == FRoot) return result;
    result = Format("%s_%d", {Name, i});
  }
}

// Reads a whole stream into Root, or into a new component if Root is null. The order matters: the
// tree is read, then references are resolved, then Loaded is called, so that Loaded can rely on
// references being set.
TComponent* TReader::ReadRootComponent(TComponent* Root) {
  ReadSignature();
  const String className = ReadStr();
  if (!IsValidIdent(className)) Error("Invalid class name \"" + className + "\"");
  const String name = ReadStr();
  // Noted now because Root is assigned below, and the error path must know whether the caller owns
  // it.
  const bool givenRoot = Root != nullptr;
  try {
    if (!Root) {
      TClass cls = FindComponentClass(className);
      if (!cls->CanCreate()) Error("Class " + className + " cannot be created from a stream");
      Root = TComponentClass(cls).Create(nullptr);
      FCreated.push_back(Root);
    }
    // Set before the name, because UniqueRootName compares against FRoot.
    FRoot = Root;
    FLookupRoot = Root;
    Root->FComponentState << csLoading << csReading;
    FLoaded.push_back(Root);
    Root->SetName(name.empty() ? name : UniqueRootName(name));
    Root->ReadState(this);
    Root->FComponentState >> csReading;
    // Has to wait for the whole tree: a property may name a component that comes later in the
    // stream.
    ResolveFixups();
    // Runs in reading order, parents before their children. Indexing keeps the loop valid should
    // FLoaded grow during a call.
    for (std::size_t i = 0; i < FLoaded.size(); ++i) FLoaded[i]->Loaded();
  } catch (...) {
    // A root passed in survives a failure; it just loses the two state flags set above.
    if (givenRoot) Root->FComponentState = Root->FComponentState - TComponentState{csLoading, csReading};
    // Goes backwards so that children are freed before the components that own them. Freeing an
    // owner first would also free its components and leave dangling pointers in this list.
    for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) (*it)->Free();
    FCreated.clear();
    FLoaded.clear();
    throw;
  }
  FCreated.clear();
  FLoaded.clear();
  return Root;
}

// Reads one component with its properties and children. With null it creates the instance from the
// class name in the stream, owned by FOwner; the name in the stream is applied in both cases.
TComponent* TReader::ReadComponent(TComponent* Component) {
  const Int64 start = FStream->Position();
  const String className = ReadStr();
  if (!IsValidIdent(className)) {
    FStream->SetPosition(start);
    Error("Invalid class name \"" + className + "\"");
  }
  const String name = ReadStr();
  TComponent* result = Component;
  if (!result) {
    TClass cls = FindComponentClass(className);
    if (!cls->CanCreate()) Error("Class " + className + " of component " + name + " cannot be created from a stream");
    result = TComponentClass(cls).Create(FOwner);
    // Listed right after creation, so the cleanup in ReadRootComponent can free it if a later step
    // throws.
    FCreated.push_back(result);
  }
  result->FComponentState << csLoading << csReading;
  FLoaded.push_back(result);
  try {
    result->SetName(name);
  } catch (Exception& e) {
    // Errors from SetName, such as a duplicate name, know nothing of the stream, so the offset of
    // the component is added here.
    e.SetMessage(Format("%s (component at stream offset %d)", {e.Message(), static_cast<long long>(start)}));
    throw;
  }
  // Done before ReadState, so the properties are set on a component that already has its parent.
  result->SetParentComponent(FParent);
  result->ReadState(this);
  result->FComponentState >> csReading;
  return result;
}

// Reads the two lists that make up a component's body: properties up to an end mark, then children
// up to another.
void TReader::ReadData(TComponent* Instance) {
  if (FDepth >= kMaxNesting) Error(Format("Components nested deeper than %d levels", {kMaxNesting}));
  platform::ScopedValue depth(FDepth, FDepth + 1);
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  // Asked for after the properties are read, and in force for the children alone.
  platform::ScopedValue parent(FParent, Instance->GetChildParent());
  TComponent* childOwner = Instance->GetChildOwner();
  // A component that names no owner for its children leaves them to the root.
  platform::ScopedValue owner(FOwner, childOwner ? childOwner : FRoot);
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

// Walks a dotted path. For Font.Size, Font must be an object property whose object becomes the new
// target, and Size is then read into that target.
void TReader::ReadProperty(TPersistent* Instance) {
  const String path = ReadStr();
  auto* component = dynamic_cast<TComponent*>(Instance);
  const String label = component ? ComponentLabel(component) : Instance->ClassName();
  try {
    TPersistent* target = Instance;
    std::size_t start = 0;
    for (;;) {
      const std::size_t dot = path.find('.', start);
      const String segment = path.substr(start, dot == String::npos ? String::npos : dot - start);
      if (segment.empty()) Error("Invalid property name \"" + path + "\"");
      PPropInfo prop = GetPropInfo(target, segment);
      if (dot == String::npos) {
        if (prop) {
          ReadPropValue(target, prop);
        } else {
          // Not a published property, so the target may define it itself. The name and the flag
          // are set for this call alone, because the reading callback may come back here for other
          // properties.
          platform::ScopedValue name(FPropName, segment);
          platform::ScopedValue handled(FPropHandled, false);
          target->DefineProperties(this);
          if (!FPropHandled) Error("Property " + segment + " does not exist in class " + target->ClassName());
        }
        return;
      }
      if (!prop || prop->Kind() != tkClass)
        Error("Property " + segment + " does not exist in class " + target->ClassName() + " or holds no object");
      // The nested object must already exist; a path does not create it.
      auto* nested = dynamic_cast<TPersistent*>(prop->GetObj(target));
      if (!nested) Error("Property " + segment + " of class " + target->ClassName() + " holds no object");
      target = nested;
      start = dot + 1;
    }
  } catch (Exception& e) {
    // Puts the component and path in front, and keeps the original text with its stream offset,
    // which SourceLine needs.
    e.SetMessage("Error reading " + label + "." + path + ": " + e.Message());
    throw;
  }
}

// Chooses the reader by the declared type of the property. The value in the stream has to suit
// that type, otherwise the reading call throws.
void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* Prop) {
  PTypeInfo type = Prop->PropType();
  switch (type->Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar: {
      Int64 value = 0;
      // An integer may also be stored as a named constant, which IdentToInt translates for the
      // type.
      if (NextValue() == vaIdent) {
        const String ident = ReadIdent();
        if (!IdentToInt(type, ident, value)) Error("Invalid property value " + ident + " for type " + type->Name);
      } else {
        value = ReadInteger();
      }
      // The stream may hold 64 bits for a 32-bit property; refusing the value is better than
      // silently cutting it.
      if (type->Kind != tkInt64 && (value < INT32_MIN || value > INT32_MAX))
        Error(Format("Value %d is out of range for type %s", {static_cast<long long>(value), type->Name}));
      SetOrdProp(Instance, Prop, value);
      return;
    }
    case tkEnumeration: {
      const TValueType t = NextValue();
      if (t != vaIdent && t != vaFalse && t != vaTrue)
        Error(String("Expected an identifier of type ") + type->Name + ", found " + ValueTypeName(t));
      const String ident = ReadIdent();
      // Enumerations are stored by name, not number, so reordering the values of a type does not
      // change what old streams mean.
      const Int64 value = GetEnumValue(type, ident);
      if (value < 0) Error("Invalid property value " + ident + " for type " + type->Name);
      SetOrdProp(Instance, Prop, value);
      return;
    }
    case tkSet: ReadSetValue(Instance, Prop); return;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: SetStrProp(Instance, Prop, ReadString()); return;
    case tkClass: {
      const TValueType t = NextValue();
      if (t == vaNil) {
        ReadValue();
        SetObjectProp(Instance, Prop, nullptr);
      } else if (t == vaIdent) {
        // The offset is taken before the name is read, because a failed lookup is noticed much
        // later, when the stream stands elsewhere.
        const Int64 offset = FStream->Position();
        FFixups.push_back(TFixup{Instance, Prop, ReadIdent(), offset});
      } else {
        Error(String("Expected a component name, found ") + ValueTypeName(t));
      }
      return;
    }
    case tkMethod: {
      const TValueType t = NextValue();
      if (t != vaIdent && t != vaNil) Error(String("Expected a method name, found ") + ValueTypeName(t));
      const String name = ReadIdent();
      if (t == vaNil) {
        SetMethodProp(Instance, Prop, TMethod{});
        return;
      }
      // Handlers are looked up by name in the class of FLookupRoot, and the event is bound to that
      // instance, not to the component that holds the property.
      const TMethodInfo* method = FLookupRoot ? FLookupRoot->ClassType()->FindMethod(name) : nullptr;
      if (!method)
        throw EReadError(Format("Method %s not found in class %s (at stream offset %d)",
                                {name, FLookupRoot ? FLookupRoot->ClassName() : String("(none)"),
                                 static_cast<long long>(FStream->Position())}));
      // Compares parameters when the event type has a signature; calling a handler with the wrong
      // ones would be undefined.
      if (type->MethodSignature && *method->Signature != *type->MethodSignature)
        Error("Method " + name + " has parameters that do not match the event " + Prop->Name);
      SetMethodProp(Instance, Prop, TMethod{method->Code, FLookupRoot});
      return;
    }
    default: Error("Property " + Prop->Name + " has a type that cannot be streamed");
  }
}

// Builds a bit mask from the element names: elements with ordinals 0 and 2 give binary 101, or 5.
// A name that appears twice sets the same bit again.
void TReader::ReadSetValue(TPersistent* Instance, const TPropInfo* Prop) {
  const TValueType t = ReadValue();
  if (t != vaSet) Error(String("Expected a set, found ") + ValueTypeName(t));
  PTypeInfo comp = Prop->PropType()->CompType;
  std::uint64_t bits = 0;
  for (;;) {
    const String name = ReadStr();
    if (name.empty()) break;
    const Int64 e = GetEnumValue(comp, name);
    // A negative result means the name is unknown; ordinals from 64 up have no bit in the mask,
    // and shifting by them would be undefined.
    if (e < 0 || e >= 64) Error("Invalid set element " + name + " for type " + comp->Name);
    bits |= std::uint64_t{1} << e;
  }
  SetOrdProp(Instance, Prop, static_cast<Int64>(bits));
}

void TReader::ResolveFixups() {
  for (const TFixup& f : FFixups) {
    TComponent* target = nullptr;
    const std::size_t dot = f.Name.find('.');
    // A plain name is looked up as the root itself, then among the root's components, then among
    // the global ones, so a local component wins over a global one of the same name.
    if (dot == String::npos) {
      if (SameText(FRoot->Name(), f.Name)) target = FRoot;
      else target = FRoot->FindComponent(f.Name);
      if (!target) target = FindGlobalComponent(f.Name);
    } else if (TComponent* owner = FindGlobalComponent(f.Name.substr(0, dot))) {
      // A dotted name is split at the first dot: the part before it is a global component, the
      // rest is looked up inside that one.
      target = owner->FindComponent(std::string_view(f.Name).substr(dot + 1));
    }
    if (!target)
      throw EReadError(Format("Invalid property value: component %s named by %s not found (at stream offset %d)",
                              {f.Name, f.Prop->Name, static_cast<long long>(f.Offset)}));
    SetObjectProp(f.Instance, f.Prop, target);
  }
  FFixups.clear();
}

namespace {

// The line of the form's text file that an error at a stream offset (as the message
// names it) comes from: the text is converted again and the offsets it gives each object
// and property are looked up.  0 when the file is gone, no longer gives the bytes the
// resource holds, or the message names no offset.
std::int64_t SourceLine(const char* Source, TStream& Resource, const String& Message) {
  static const std::regex kOffset("stream offset ([0-9]+)");
  std::smatch match;
  // The first offset in the message counts, if there are several.
  if (!std::regex_search(Message, match, kOffset)) return 0;
  const Int64 offset = std::stoll(match[1].str());
  std::ifstream file(Source, std::ios::binary);
  if (!file) return 0;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  TMemoryStream input;
  input.Write(text.data(), static_cast<Int64>(text.size()));
  input.SetPosition(0);
  TMemoryStream binary;
  std::vector<TTextLine> lines;
  try {
    ObjectTextToBinary(&input, &binary, &lines);
  } catch (const Exception&) {
    return 0;
  }
  std::vector<char> held(static_cast<std::size_t>(Resource.Size()));
  Resource.SetPosition(0);
  Resource.ReadBuffer(held.data(), static_cast<Int64>(held.size()));
  // Offsets are comparable only if the text still gives exactly the same bytes; after an edit the
  // line found could be wrong.
  if (binary.Size() != static_cast<Int64>(held.size()) || std::memcmp(binary.Memory(), held.data(), held.size()) != 0)
    return 0;
  std::int64_t line = 0;
  for (const TTextLine& l : lines)
    if (l.Offset <= offset) line = l.Line;
  return line;
}

}  // namespace

// Applies the form resources of Instance's classes, leaving out RootAncestor, TComponent and what
// lies above them. Returns false when none of the classes has a resource.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor) {
  std::vector<TClass> chain;
  for (TClass c = Instance->ClassType(); c && c != RootAncestor && c != ClassOf<TComponent>(); c = c->ClassParent())
    chain.push_back(c);
  bool found = false;
  // The chain was collected from the most derived class upwards, so it is walked backwards.
  // Ancestors are read first and a descendant's values replace theirs.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const String name = UpperCase((*it)->ClassName());
    // A class without a form of its own is normal and is passed over.
    if (!ResourceExists(nullptr, name, RT_RCDATA)) continue;
    TResourceStream stream(nullptr, name, RT_RCDATA);
    TReader reader(&stream);
    try {
      reader.ReadRootComponent(Instance);
    } catch (Exception& e) {
      // Where the person who wrote the form looks: the resource and its text form.
      const std::wstring wide = platform::Utf8ToWide(name);
      const char* source = platform::ResourceSourceFile(wide.c_str(), RT_RCDATA);
      String where = " in form resource " + name;
      // The source path may be null; the message then names the resource alone.
      if (source) {
        where += String(" from ") + source;
        if (const std::int64_t line = SourceLine(source, stream, e.Message())) where += ", line " + IntToStr(line);
      }
      e.SetMessage(e.Message() + where);
      throw;
    }
    found = true;
  }
  return found;
}

// Unlike InitInheritedComponent, reads a single resource under the name as given, without walking
// the class chain or testing first whether it exists.
TComponent* ReadComponentRes(const String& ResName, TComponent* Instance) {
  TResourceStream stream(nullptr, ResName, RT_RCDATA);
  return stream.ReadComponent(Instance);
}
