/*
 * A memory stream that grows as it is written. FData owns the block and FCapacity is its allocated
 * size, while the base class reads through its own pointer and size; every change of either must
 * therefore end in SetPointer.
 */
#include "classlib/classes/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/rtl/Format.h"

SX_IMPLEMENT_CLASS(TMemoryStream) {}

namespace {
constexpr Int64 kMaxMemoryStream = Int64{1} << 40;
}

void TMemoryStream::Reserve(Int64 NewCapacity) {
  if (NewCapacity <= FCapacity) return;
  auto* block = static_cast<unsigned char*>(std::realloc(FData.get(), static_cast<std::size_t>(NewCapacity)));
  if (!block) throw EWriteError("Out of memory while expanding memory stream");
  // A failed realloc leaves the old block with FData. After success the old pointer is no longer
  // valid, so it is released, not freed.
  static_cast<void>(FData.release());
  FData.reset(block);
  FCapacity = NewCapacity;
}

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  const Int64 pos = Position();
  // Subtracting avoids the overflow that pos + Count could cause.
  if (Count > kMaxMemoryStream - pos) throw EWriteError("Out of memory while expanding memory stream");
  const Int64 end = pos + Count;
  if (end > Size()) {
    // Doubling keeps repeated small writes cheap: from capacity 100, an end of 101 reserves 200,
    // an end of 500 reserves 500.
    if (end > FCapacity) Reserve(std::max(end, std::min(kMaxMemoryStream, FCapacity * 2)));
    // Zeroes the gap left by seeking past the end.
    if (pos > Size()) std::memset(FData.get() + Size(), 0, static_cast<std::size_t>(pos - Size()));
    SetPointer(FData.get(), end);
  }
  std::memcpy(FData.get() + pos, Buffer, static_cast<std::size_t>(Count));
  Seek(end, soBeginning);
  return Count;
}

// Shrinking keeps the capacity and pulls a position beyond the new end back to it.
void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0 || NewSize > kMaxMemoryStream)
    throw EStreamError(Format("Invalid memory stream size %d", {static_cast<long long>(NewSize)}));
  const Int64 pos = Position();
  const Int64 oldSize = Size();
  Reserve(NewSize);
  if (NewSize > oldSize) std::memset(FData.get() + oldSize, 0, static_cast<std::size_t>(NewSize - oldSize));
  SetPointer(FData.get(), NewSize);
  if (pos > NewSize) Seek(0, soEnd);
}

void TMemoryStream::Clear() {
  FData.reset();
  FCapacity = 0;
  SetPointer(nullptr, 0);
  Seek(0, soBeginning);
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  const Int64 size = Stream->Size();
  SetSize(size);
  if (size) Stream->ReadBuffer(FData.get(), size);
  Seek(0, soBeginning);
}
