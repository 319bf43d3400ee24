#pragma once
// TResourceStream: reads a resource embedded in the program, found by name and type.

#include "classlib/classes/CustomMemoryStream.h"
#include "platform/Resources.h"

class TResourceStream : public TCustomMemoryStream {
  SX_DECLARE_CLASS(TResourceStream, TCustomMemoryStream)
 public:
  // EResNotFound "Resource TFORM1 not found" when there is no such resource.
  TResourceStream(HINSTANCE Instance, const String& ResName, LPCWSTR ResType);
  Int64 Write(const void* Buffer, Int64 Count) override;  // EStreamError: read-only
};

// Whether a resource of that name and type exists.
bool ResourceExists(HINSTANCE Instance, const String& ResName, LPCWSTR ResType);
