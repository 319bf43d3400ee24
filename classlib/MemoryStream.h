#pragma once
// TMemoryStream: a growable in-memory stream.

#include <vector>

#include "classlib/CustomMemoryStream.h"

class TMemoryStream : public TCustomMemoryStream {
  SX_DECLARE_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  void Clear();
  void LoadFromStream(TStream* Stream);  // replaces the content with all of Stream
  unsigned char* Memory() { return FData.data(); }

 private:
  std::vector<unsigned char> FData;
};
