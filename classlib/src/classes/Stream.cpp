/*
 * Builds the general stream operations on the primitives Read, Write and Seek. ReadBuffer and
 * WriteBuffer turn a short transfer into an exception, and CopyFrom relies on that to copy
 * completely or throw. Components pass through a temporary TReader or TWriter on this stream.
 */
#include "classlib/classes/Stream.h"

#include <vector>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/rtl/Format.h"
#include "classlib/classes/Reader.h"
#include "classlib/classes/Writer.h"

SX_IMPLEMENT_CLASS(TStream) {}

// Measures by seeking to the end and back, so the stream must be seekable.
Int64 TStream::Size() {
  const Int64 pos = Seek(0, soCurrent);
  const Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(Int64 /*NewSize*/) { throw EStreamError("A " + ClassName() + " cannot change its size"); }

void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  if (Count < 0) throw EReadError("Stream read error: negative count");
  if (Count == 0) return;
  const Int64 got = Read(Buffer, Count);
  // Position() has moved by got, so subtracting it gives the start: 3 bytes read from offset 10
  // give 13 - 3 = 10.
  if (got != Count)
    throw EReadError(Format("Stream read error: %d bytes wanted at offset %d, the stream ends first",
                            {static_cast<long long>(Count), static_cast<long long>(Position() - got)}));
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count < 0) throw EWriteError("Stream write error: negative count");
  if (Count != 0 && Write(Buffer, Count) != Count)
    throw EWriteError(Format("Stream write error: %d bytes could not be written to the %s",
                             {static_cast<long long>(Count), ClassName()}));
}

Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  // Zero means the whole source from its start, not an empty copy.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  std::vector<unsigned char> buffer(64 * 1024);
  Int64 left = Count;
  while (left > 0) {
    // For example, 150000 bytes go as 65536, 65536 and 18928.
    const Int64 n = left < static_cast<Int64>(buffer.size()) ? left : static_cast<Int64>(buffer.size());
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return Count;
}

void TStream::WriteComponent(TComponent* Instance) {
  TWriter writer(this);
  writer.WriteRootComponent(Instance);
}

TComponent* TStream::ReadComponent(TComponent* Instance) {
  TReader reader(this);
  return reader.ReadRootComponent(Instance);
}
