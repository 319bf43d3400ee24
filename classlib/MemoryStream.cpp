/*
 * Holds the bytes in a vector and passes its address and size to the base through SetPointer after
 * each resize, which can move them.
 */
#include "classlib/MemoryStream.h"

#include <cstring>

#include "classlib/ClassBuilder.h"
#include "classlib/Format.h"

SX_IMPLEMENT_CLASS(TMemoryStream) {}

namespace {
constexpr Int64 kMaxMemoryStream = Int64{1} << 40;
}

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  if (Count <= 0) return 0;
  const Int64 pos = Position();
  // Subtracting avoids the overflow that pos + Count could cause.
  if (Count > kMaxMemoryStream - pos) throw EWriteError("Out of memory while expanding memory stream");
  const Int64 end = pos + Count;
  // With 10 bytes held, writing 4 at position 8 grows to 12; at 2 it overwrites in place.
  if (end > static_cast<Int64>(FData.size())) {
    FData.resize(static_cast<std::size_t>(end));
    SetPointer(FData.data(), end);
  }
  std::memcpy(FData.data() + pos, Buffer, static_cast<std::size_t>(Count));
  Seek(end, soBeginning);
  return Count;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0 || NewSize > kMaxMemoryStream)
    throw EStreamError(Format("Invalid memory stream size %d", {static_cast<long long>(NewSize)}));
  const Int64 pos = Position();
  FData.resize(static_cast<std::size_t>(NewSize));
  SetPointer(FData.data(), NewSize);
  // Shrinking to 5 with the position at 8 moves it to 5.
  if (pos > NewSize) Seek(0, soEnd);
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  SetPointer(nullptr, 0);
  Seek(0, soBeginning);
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  const Int64 size = Stream->Size();
  // Resized before FData.data() is taken, as resizing may move the block.
  SetSize(size);
  if (size) Stream->ReadBuffer(FData.data(), size);
  Seek(0, soBeginning);
}
