#pragma once
// What the fuzz targets share: streams from and to plain bytes, and the way a target
// reports a broken promise (an abort, which libFuzzer keeps as a crash input).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "classlib/classes/Component.h"
#include "classlib/classes/MemoryStream.h"
#include "classlib/classes/ObjectText.h"

namespace fuzz {

using Bytes = std::vector<unsigned char>;

inline void Load(TMemoryStream& Stream, const std::uint8_t* Data, std::size_t Size) {
  Stream.Clear();
  if (Size) Stream.WriteBuffer(Data, static_cast<Int64>(Size));
  Stream.SetPosition(0);
}

inline void Load(TMemoryStream& Stream, const Bytes& Data) { Load(Stream, Data.data(), Data.size()); }

inline Bytes Contents(TMemoryStream& Stream) {
  const unsigned char* p = Stream.Memory();
  return Bytes(p, p + Stream.Size());
}

inline Bytes Written(TComponent* Instance) {
  TMemoryStream out;
  out.WriteComponent(Instance);
  return Contents(out);
}

inline Bytes TextToBinary(const Bytes& Text) {
  TMemoryStream in;
  Load(in, Text);
  TMemoryStream out;
  ObjectTextToBinary(&in, &out);
  return Contents(out);
}

inline Bytes BinaryToText(const Bytes& Binary) {
  TMemoryStream in;
  Load(in, Binary);
  TMemoryStream out;
  ObjectBinaryToText(&in, &out);
  return Contents(out);
}

[[noreturn]] inline void Broken(const char* What, const std::string& Detail = {}) {
  std::fprintf(stderr, "\n*** %s%s%s\n", What, Detail.empty() ? "" : ": ", Detail.c_str());
  std::abort();
}

inline void Require(bool Condition, const char* What, const std::string& Detail = {}) {
  if (!Condition) Broken(What, Detail);
}

// An input the code refused as it should.  With SX_FUZZ_TRACE set (when running a
// target on chosen files) it says why.
inline void Refused(const Exception& E) {
  static const bool trace = std::getenv("SX_FUZZ_TRACE") != nullptr;
  if (trace) std::fprintf(stderr, "refused: %s: %s\n", E.ClassName().c_str(), E.Message().c_str());
}

inline std::string AsText(const Bytes& Data) { return std::string(Data.begin(), Data.end()); }

// The text form of a binary stream, or its bytes in hexadecimal when it has none.
inline std::string BinaryToTextOrHex(const Bytes& Binary) {
  try {
    return AsText(BinaryToText(Binary));
  } catch (const Exception& e) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "(" + e.Message() + ")";
    for (std::size_t i = 0; i < Binary.size(); ++i) {
      out += i % 32 ? "" : "\n";
      out += kHex[Binary[i] >> 4];
      out += kHex[Binary[i] & 15];
    }
    return out;
  }
}

}  // namespace fuzz
