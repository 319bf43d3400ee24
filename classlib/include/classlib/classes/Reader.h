#pragma once
// TReader: reads a component stream (format in Filer.h) into components.

#include <functional>
#include <vector>

#include "classlib/classes/Filer.h"

class TPersistent;
struct TPropInfo;

// The class a component stream names, when the caller knows it (null: not known).
using TFindComponentClassProc = std::function<TClass(const String& ClassName)>;

class TReader : public TFiler {
  SX_DECLARE_CLASS(TReader, TFiler)
 public:
  explicit TReader(TStream* Stream);
  ~TReader() override;

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  // Reads a whole stream with Root as its root (null: a new component of the streamed
  // class, without owner).  Checks the signature; ignores the streamed class name when
  // Root is given; gives Root the streamed name (with "_1", "_2" ... appended when
  // FindGlobalComponent already knows the name), which binds the owner's published
  // field; sets the properties; creates the children (by class name, owned by the
  // root's child owner, SetParentComponent with their parent) and binds them and the
  // event handlers by name to the root's published fields and methods; then calls
  // Loaded on every component read, root first, in creation order.  csLoading and
  // csReading are set meanwhile.
  // On failure (EReadError / EClassNotFound saying what and at which offset) the
  // components this read created are destroyed; a given Root stays alive as far as it got.
  TComponent* ReadRootComponent(TComponent* Root);
  void ReadSignature();
  // Reads one child component and its subtree; returns it.
  TComponent* ReadComponent(TComponent* Component);
  // The body of TComponent::ReadState: properties, then the children.
  void ReadData(TComponent* Instance);

  // Asked first for the class of each component the stream creates; then come the
  // classes of the root's published fields and the registered classes.
  void SetFindComponentClass(TFindComponentClassProc Proc) { FFindComponentClass = std::move(Proc); }

  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TComponent* Parent() const { return FParent; }
  void SetParent(TComponent* Value) { FParent = Value; }

  // Value level, for DefineProperty readers.
  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  Int64 ReadInteger();  // any integer size
  bool ReadBoolean();
  String ReadString();
  String ReadIdent();  // vaIdent, vaFalse/vaTrue ("False"/"True") or vaNil ("nil")
  String ReadStr();    // a bare ident (names)
  // The u32 length of a string or binary value; EReadError beyond Limit or the stream's end.
  // Binary data passes Limit = kMaxBinaryLength: only what is left in the stream bounds it.
  Int64 ReadLength(Int64 Limit = kMaxStreamString);
  void SkipValue();
  Int64 Position() const;

  // Raises EReadError with Message and the current stream offset.
  [[noreturn]] void Error(const String& Message) const;

 private:
  struct TFixup {
    TPersistent* Instance;
    const TPropInfo* Prop;
    String Name;
    Int64 Offset;
  };
  void ReadProperty(TPersistent* Instance);
  void ReadPropValue(TPersistent* Instance, const TPropInfo* Prop);
  void ReadSetValue(TPersistent* Instance, const TPropInfo* Prop);
  void ReadBytes(void* Buffer, Int64 Count);
  std::uint8_t ReadByte();
  std::uint8_t PeekByte();
  TClass FindComponentClass(const String& ClassName) const;
  void ResolveFixups();
  String UniqueRootName(const String& Name) const;

  TFindComponentClassProc FFindComponentClass;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  std::vector<TComponent*> FLoaded;   // every component read, in creation order
  std::vector<TComponent*> FCreated;  // the ones this reader created
  std::vector<TFixup> FFixups;        // component references resolved at the end
  String FPropName;                   // the property being read (for DefineProperty)
  bool FPropHandled = false;
  int FDepth = 0;
};

// Reads the form resource(s) of Instance's class chain into Instance: for each class
// from just below RootAncestor down to Instance's class, the RT_RCDATA resource named
// after the class, uppercased ("TFORM1").  Returns whether any resource was found.
bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
// Reads the RT_RCDATA resource ResName into Instance (EResNotFound if missing).
TComponent* ReadComponentRes(const String& ResName, TComponent* Instance);
