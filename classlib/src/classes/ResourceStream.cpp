/*
 * Finds a named Win32 resource, locks it and hands its address and size to SetPointer, so that its
 * bytes can be read as a stream. Writing always throws. ResourceExists makes the same lookup
 * without throwing for a missing name.
 */
#include "classlib/classes/ResourceStream.h"

#include "classlib/rtl/ClassBuilder.h"
#include "platform/TextConv.h"

SX_IMPLEMENT_CLASS(TResourceStream) {}

TResourceStream::TResourceStream(HINSTANCE Instance, const String& ResName, LPCWSTR ResType) {
  const std::wstring name = platform::Utf8ToWide(ResName);
  HRSRC res = FindResourceW(Instance, name.c_str(), ResType);
  if (!res) throw EResNotFound("Resource " + ResName + " not found");
  HGLOBAL data = LoadResource(Instance, res);
  // LoadResource can return null, so a failed load or lock ends in the same exception as a missing
  // name.
  const void* memory = data ? LockResource(data) : nullptr;
  if (!memory) throw EResNotFound("Resource " + ResName + " not found");
  SetPointer(memory, SizeofResource(Instance, res));
}

Int64 TResourceStream::Write(const void* /*Buffer*/, Int64 /*Count*/) {
  throw EStreamError("Cannot write to a resource stream: resources are read-only");
}

bool ResourceExists(HINSTANCE Instance, const String& ResName, LPCWSTR ResType) {
  const std::wstring name = platform::Utf8ToWide(ResName);
  return FindResourceW(Instance, name.c_str(), ResType) != nullptr;
}
