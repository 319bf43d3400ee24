#pragma once
// TWriter: writes components as a component stream (format in Filer.h).

#include <cstdint>

#include "classlib/classes/Filer.h"

class TPersistent;
struct TPropInfo;

class TWriter : public TFiler {
  SX_DECLARE_CLASS(TWriter, TFiler)
 public:
  explicit TWriter(TStream* Stream) : TFiler(Stream) {}

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  // Signature, then Root: its class name and name, every stored published property
  // that differs from its default (nested objects under dotted names), the data of its
  // DefineProperties, and its children (GetChildren).  An event is written only when
  // its handler's object is Root and Root's class publishes a method with its code.
  void WriteRootComponent(TComponent* Root);
  void WriteSignature();
  // A component as a child or root: sets csWriting and calls its WriteState.
  void WriteComponent(TComponent* Component);
  // The body of TComponent::WriteState: class name, name, properties, children.
  void WriteData(TComponent* Instance);

  // Value level, for DefineProperty writers.
  void WriteValue(TValueType Value);
  void WriteInteger(Int64 Value);
  void WriteBoolean(bool Value);
  void WriteString(const String& Value);
  void WriteIdent(const String& Ident);
  void WriteStr(const String& Name);                      // a bare ident (names)
  void WriteBinary(const void* Data, std::size_t Count);  // vaBinary; EWriteError beyond 32 bits
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }

 private:
  void WriteProperties(TPersistent* Instance, const String& Prefix);
  void WriteProperty(TPersistent* Instance, const TPropInfo* Prop, const String& Prefix);
  void WriteBytes(const void* Data, std::size_t Count);
  void WriteLength(std::uint32_t Length);
  String FDefinePrefix;
};
