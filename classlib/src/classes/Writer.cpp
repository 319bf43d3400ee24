/*
 * Saves a component tree to a stream in binary form. WriteRootComponent writes the signature and
 * then the root through WriteComponent, which hands over to the component's WriteState; WriteData
 * emits one component, and its children go back through WriteComponent. FRoot and FLookupRoot have
 * to be set before a component is written, since children, references and event methods are
 * resolved against them. FDefinePrefix carries the dotted path of a nested object to the
 * properties it defines itself.
 */
#include "classlib/classes/Writer.h"

#include <algorithm>
#include <limits>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/classes/Component.h"
#include "classlib/classes/Stream.h"
#include "classlib/rtl/Format.h"
#include "classlib/rtl/TypInfo.h"
#include "platform/ScopedValue.h"

SX_IMPLEMENT_CLASS(TWriter) {}

namespace {

// Clears csWriting on every path.
class TWritingState {
 public:
  // FWasSet is read before the body sets the flag, so a component already in csWriting keeps it
  // afterwards.
  explicit TWritingState(TComponentState& State) : FState(State), FWasSet(State.Contains(csWriting)) {
    FState << csWriting;
  }
  ~TWritingState() {
    if (!FWasSet) FState >> csWriting;
  }
  TWritingState(const TWritingState&) = delete;
  TWritingState& operator=(const TWritingState&) = delete;

 private:
  TComponentState& FState;
  bool FWasSet;
};

// The part of a stream from where it stood on, as a stream of its own, for the data of a
// binary property: written there directly, it is not copied in memory first (a tree of a
// million nodes has some 40 MB of it).  Positions are the part's own, clamped at its start
// as a memory stream's are.
class TStreamPart final : public TStream {
 public:
  explicit TStreamPart(TStream* Whole) : FWhole(Whole), FOrigin(Whole->Position()) {}

  Int64 Read(void* Buffer, Int64 Count) override {
    Count = std::min(Count, FEnd - FAt);
    if (Count <= 0) return 0;
    Place();
    const Int64 got = FWhole->Read(Buffer, Count);
    FAt += got;
    return got;
  }
  Int64 Write(const void* Buffer, Int64 Count) override {
    if (Count <= 0) return 0;
    Place();
    const Int64 put = FWhole->Write(Buffer, Count);
    FAt += put;
    FEnd = std::max(FEnd, FAt);
    return put;
  }
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
    const Int64 base = Origin == soCurrent ? FAt : Origin == soEnd ? FEnd : 0;
    // From base 10, an offset of -15 gives 0 and -4 gives 6. Moving past FEnd leaves Size alone
    // until something is written there.
    FAt = Offset < -base ? 0 : base + Offset;
    return FAt;
  }
  Int64 Size() override { return FEnd; }

 private:
  void Place() {
    if (FWhole->Position() != FOrigin + FAt) FWhole->SetPosition(FOrigin + FAt);
  }

  TStream* FWhole;
  Int64 FOrigin;
  Int64 FAt = 0;
  Int64 FEnd = 0;
};

}  // namespace

void TWriter::WriteRootComponent(TComponent* Root) {
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteSignature() { WriteBytes(kFilerSignature, sizeof kFilerSignature); }

void TWriter::WriteComponent(TComponent* Component) {
  TWritingState writing(Component->FComponentState);
  Component->WriteState(this);
}

// Two lists follow the names, properties and then children, and both have an end mark. A component
// with neither still gets the two marks.
void TWriter::WriteData(TComponent* Instance) {
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  WriteProperties(Instance, {});
  WriteListEnd();
  Instance->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot);
  WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* Instance, const String& Prefix) {
  TPropList list;
  GetPropList(Instance->ClassInfo(), tkAny, list, false);
  for (PPropInfo p : list)
    if (IsStoredProp(Instance, p)) WriteProperty(Instance, p, Prefix);
  // Set after the loop, since nested objects in the loop run this method with prefixes of their
  // own. DefineProperty and DefineBinaryProperty put FDefinePrefix in front of the names they
  // write.
  platform::ScopedValue prefix(FDefinePrefix, Prefix);
  Instance->DefineProperties(this);
}

// Writes a name with its value or nothing at all: the checks that skip a property come before
// WriteStr(name), because a name without a value would put the reader out of step.
void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* Prop, const String& Prefix) {
  const String name = Prefix + Prop->Name;
  PTypeInfo type = Prop->PropType();
  // What the reader could not set back is not written; nested objects are read in place.
  if (!Prop->Writable() && type->Kind != tkClass) return;
  switch (type->Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
      if (!Prop->GetOrd) return;
      const Int64 value = Prop->GetOrd(Instance);
      if (Prop->Default != NoDefault && value == Prop->Default) return;
      WriteStr(name);
      if (type->Kind == tkEnumeration) {
        if (type == BooleanTypeInfo()) WriteBoolean(value != 0);
        else WriteIdent(GetEnumName(type, value));
      } else if (type->Kind == tkSet) {
        WriteValue(vaSet);
        const auto bits = static_cast<std::uint64_t>(value);
        // Bit i stands for the element with name i, so a value of 5 writes names 0 and 2. An empty
        // name closes the set in place of a count.
        for (std::size_t i = 0; i < type->CompType->EnumNames.size() && i < 64; ++i)
          if (bits & (std::uint64_t{1} << i)) WriteStr(type->CompType->EnumNames[i]);
        WriteStr({});
      } else {
        String ident;
        if (IntToIdent(type, value, ident)) WriteIdent(ident);
        else WriteInteger(value);
      }
      return;
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString: {
      const String value = Prop->GetStr(Instance);
      if (value.empty()) return;
      WriteStr(name);
      WriteString(value);
      return;
    }
    case tkClass: {
      TObject* value = Prop->GetObj(Instance);
      if (!value) return;
      // TComponent is tested before TPersistent, from which it derives: a component is written as
      // a reference by name, while other persistent objects have their properties written in
      // place.
      if (auto* component = dynamic_cast<TComponent*>(value)) {
        if (component->Name().empty()) return;
        String ref = component->Name();
        // A component owned by something other than the lookup root gets its owner's name in
        // front, as in "Data1.Table1". Without the names there is nothing to refer to.
        if (component->Owner() && component->Owner() != FLookupRoot && component != FLookupRoot) {
          if (component->Owner()->Name().empty()) return;
          ref = component->Owner()->Name() + "." + ref;
        }
        WriteStr(name);
        WriteIdent(ref);
      } else if (auto* nested = dynamic_cast<TPersistent*>(value)) {
        WriteProperties(nested, name + ".");
      }
      return;
    }
    case tkMethod: {
      const TMethod m = Prop->GetMethod(Instance);
      // An event is stored by method name, looked up on the lookup root, so a handler bound to
      // another object is left out.
      if (!m.Code || !FLookupRoot || m.Data != FLookupRoot) return;
      const String method = FLookupRoot->MethodName(m.Code);
      if (method.empty()) return;
      WriteStr(name);
      WriteIdent(method);
      return;
    }
    default: return;
  }
}

void TWriter::DefineProperty(const String& Name, const TReaderProc& /*ReadData*/, const TWriterProc& WriteData,
                             bool HasData) {
  if (!HasData || !WriteData) return;
  WriteStr(FDefinePrefix + Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc& /*ReadData*/, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!HasData || !WriteData) return;
  // The length goes in front of the data once the data is written.
  WriteStr(FDefinePrefix + Name);
  WriteValue(vaBinary);
  // Remembers where the four length bytes go; the 0 written next holds their place until the size
  // is known. The stream must therefore allow seeking.
  const Int64 lengthAt = FStream->Position();
  WriteLength(0);
  TStreamPart data(FStream);
  WriteData(&data);
  const Int64 size = data.Size();
  if (size > static_cast<Int64>(std::numeric_limits<std::uint32_t>::max()))
    throw EWriteError("Binary data of " + Name + " is too large for a component stream");
  FStream->SetPosition(lengthAt);
  WriteLength(static_cast<std::uint32_t>(size));
  // Filling in the length has moved the stream back, so it is put behind the data again. With
  // lengthAt 100 and 10 bytes of data, that is 114.
  FStream->SetPosition(lengthAt + 4 + size);
}

void TWriter::WriteBinary(const void* Data, std::size_t Count) {
  if (Count > std::numeric_limits<std::uint32_t>::max())
    throw EWriteError(Format("Binary data of %d bytes is too large for a component stream", {Count}));
  WriteValue(vaBinary);
  WriteLength(static_cast<std::uint32_t>(Count));
  WriteBytes(Data, Count);
}

// Low byte first whatever the machine's byte order: 300 becomes 2C 01 00 00.
void TWriter::WriteLength(std::uint32_t Length) {
  const unsigned char len[4] = {static_cast<unsigned char>(Length), static_cast<unsigned char>(Length >> 8),
                                static_cast<unsigned char>(Length >> 16), static_cast<unsigned char>(Length >> 24)};
  WriteBytes(len, 4);
}

void TWriter::WriteValue(TValueType Value) {
  const auto b = static_cast<unsigned char>(Value);
  WriteBytes(&b, 1);
}

// Picks the smallest form that holds the value: 127 takes one byte after the tag, 128 takes two
// and is stored as vaInt16, 80 00.
void TWriter::WriteInteger(Int64 Value) {
  unsigned char buf[9];
  std::size_t n;
  if (Value >= -128 && Value <= 127) {
    buf[0] = vaInt8;
    n = 1;
  } else if (Value >= -32768 && Value <= 32767) {
    buf[0] = vaInt16;
    n = 2;
  } else if (Value >= std::numeric_limits<std::int32_t>::min() && Value <= std::numeric_limits<std::int32_t>::max()) {
    buf[0] = vaInt32;
    n = 4;
  } else {
    buf[0] = vaInt64;
    n = 8;
  }
  // Unsigned, so the shifts cut out the two's complement bytes: -2 as vaInt8 is FE.
  const auto u = static_cast<std::uint64_t>(Value);
  for (std::size_t i = 0; i < n; ++i) buf[1 + i] = static_cast<unsigned char>(u >> (8 * i));
  WriteBytes(buf, n + 1);
}

void TWriter::WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }

void TWriter::WriteString(const String& Value) {
  if (Value.size() > static_cast<std::size_t>(kMaxStreamString))
    throw EWriteError(Format("A string of %d bytes is too long for a component stream", {Value.size()}));
  WriteValue(vaString);
  WriteLength(static_cast<std::uint32_t>(Value.size()));
  WriteBytes(Value.data(), Value.size());
}

// These three words have tags of their own and are written without text, even when they come from
// an enumeration element or a method name.
void TWriter::WriteIdent(const String& Ident) {
  if (SameText(Ident, "False")) WriteValue(vaFalse);
  else if (SameText(Ident, "True")) WriteValue(vaTrue);
  else if (SameText(Ident, "nil")) WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

// A bare name with no type tag; its length takes one byte, hence the limit of 255.
void TWriter::WriteStr(const String& Name) {
  if (Name.size() > 255) throw EWriteError("The name " + Name.substr(0, 40) + "... is longer than 255 bytes");
  const auto n = static_cast<unsigned char>(Name.size());
  WriteBytes(&n, 1);
  WriteBytes(Name.data(), Name.size());
}

void TWriter::WriteBytes(const void* Data, std::size_t Count) { FStream->WriteBuffer(Data, static_cast<Int64>(Count)); }
