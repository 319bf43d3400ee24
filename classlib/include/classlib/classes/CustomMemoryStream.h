#pragma once
// TCustomMemoryStream: a stream over a block of memory that it does not own.

#include "classlib/classes/Stream.h"

class TCustomMemoryStream : public TStream {
  SX_DECLARE_CLASS(TCustomMemoryStream, TStream)
 public:
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  Int64 Size() override { return FSize; }
  const void* Memory() const { return FMemory; }
  void SaveToStream(TStream* Stream);

 protected:
  void SetPointer(const void* Ptr, Int64 Size);

 private:
  const unsigned char* FMemory = nullptr;
  Int64 FSize = 0;
  Int64 FPosition = 0;
};
