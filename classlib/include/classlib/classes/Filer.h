#pragma once
// TFiler: what the reader and the writer share, and the component stream format.
//
// Component stream (all integers little-endian):
//   stream     = "TPF0" component
//   component  = ident(class name) ident(component name) property* 0x00 component* 0x00
//   property   = ident(property name) value        dotted names reach nested objects
//                                                   ("Font.Height")
//   ident      = u8 length (1..255), that many bytes; a 0 length byte ends a list
//   value      = vaList value* vaNull
//              | vaInt8 i8 | vaInt16 i16 | vaInt32 i32 | vaInt64 i64
//              | vaString u32 length, UTF-8 bytes
//              | vaIdent ident                      enumeration value, method name,
//                                                   component reference, named integer
//              | vaFalse | vaTrue | vaNil
//              | vaSet ident* 0x00                  the names of the members
//              | vaBinary u32 length, bytes         data defined by DefineBinaryProperty
//   An integer is written in the smallest form that holds it.

#include <functional>

#include "classlib/rtl/Object.h"

class TComponent;
class TReader;
class TStream;
class TWriter;

enum TValueType : unsigned char {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaInt64 = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaSet = 10,
  vaBinary = 11,
  vaNil = 12
};

inline constexpr char kFilerSignature[4] = {'T', 'P', 'F', '0'};

// Reading refuses a string longer than this, and any length longer than what is left in
// the stream.  Binary data (a large tree's nodes) may take the whole 32-bit length.
inline constexpr Int64 kMaxStreamString = 16 * 1024 * 1024;
inline constexpr Int64 kMaxBinaryLength = 0xFFFFFFFFll;
// Components nested deeper than this are refused (a stream that never ends its lists).
inline constexpr int kMaxNesting = 256;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
  SX_DECLARE_CLASS(TFiler, TObject)
 public:
  explicit TFiler(TStream* Stream) : FStream(Stream) {}

  // Data of a persistent object besides its published properties, registered from
  // TPersistent::DefineProperties.  The writer calls WriteData when HasData; the reader
  // calls ReadData when the stream holds a property of that name.  ReadData / WriteData
  // read or write exactly one value (use lists for more).
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  // The same for a block of bytes (stored as vaBinary); the procs see a stream holding
  // just the block.
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                    bool HasData) = 0;

  TStream* Stream() const { return FStream; }
  TComponent* Root() const { return FRoot; }
  // The component whose published methods and owned components name things in the stream.
  TComponent* LookupRoot() const { return FLookupRoot; }

 protected:
  TStream* FStream;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
};
