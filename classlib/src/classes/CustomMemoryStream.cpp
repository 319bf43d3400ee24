/*
 * Reads, seeks and saves a memory block handed over through SetPointer, which leaves the position
 * as it was.
 */
#include "classlib/classes/CustomMemoryStream.h"

#include <cstring>

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TCustomMemoryStream) {}

Int64 TCustomMemoryStream::Read(void* Buffer, Int64 Count) {
  // A position past the end reads nothing. At position 8 of 10 bytes, a request for 5 returns 2.
  if (Count <= 0 || FPosition >= FSize) return 0;
  const Int64 n = Count < FSize - FPosition ? Count : FSize - FPosition;
  std::memcpy(Buffer, FMemory + FPosition, static_cast<std::size_t>(n));
  FPosition += n;
  return n;
}

// With a size of 10, soEnd and -12 give 0, while soEnd and 5 give 15.
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 base = 0;
  if (Origin == soCurrent) base = FPosition;
  if (Origin == soEnd) base = FSize;
  // A position before the start is clamped; one past the end is allowed (writes extend).
  if (Offset < -base) {
    FPosition = 0;
  } else {
    FPosition = base + Offset;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (FSize) Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SetPointer(const void* Ptr, Int64 Size) {
  FMemory = static_cast<const unsigned char*>(Ptr);
  FSize = Size;
}
