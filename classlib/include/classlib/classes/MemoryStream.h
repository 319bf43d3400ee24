#pragma once
// TMemoryStream: a growable in-memory stream.  The block is kept with malloc / realloc
// so that a stream of tens of megabytes grows in place (the pages are remapped, not
// copied) and bytes about to be written are not cleared first.

#include <cstdlib>
#include <memory>

#include "classlib/classes/CustomMemoryStream.h"

class TMemoryStream : public TCustomMemoryStream {
  SX_DECLARE_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  void Clear();
  void LoadFromStream(TStream* Stream);  // replaces the content with all of Stream
  unsigned char* Memory() { return FData.get(); }

 private:
  struct TFreeBlock {
    void operator()(unsigned char* Block) const { std::free(Block); }
  };
  void Reserve(Int64 NewCapacity);

  std::unique_ptr<unsigned char, TFreeBlock> FData;
  Int64 FCapacity = 0;
};
