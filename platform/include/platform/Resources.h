#pragma once
// Resources embedded in the executable at build time, found by name and type.

#include <cstddef>

#include "platform/WinTypes.h"

inline LPCWSTR const RT_RCDATA = L"RCDATA";
inline LPCWSTR const RT_ICON_PNG = L"ICON";
inline LPCWSTR const RT_MANIFEST = L"MANIFEST";

// Names compare case-insensitively, as on the original.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace platform {

struct EmbeddedResource {
  LPCWSTR name;
  LPCWSTR type;
  const unsigned char* data;
  std::size_t size;
  const char* source = nullptr;  // the file it was made from (a form's text), if known
};

// The file the resource was made from at build time, or null.
const char* ResourceSourceFile(LPCWSTR name, LPCWSTR type);

// A static object of this type in the executable registers its resource table.  The
// table must outlive the registration (it is a static array beside it).
class ResourceRegistration {
 public:
  ResourceRegistration(const EmbeddedResource* table, std::size_t count);
  ~ResourceRegistration();
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;

 private:
  const EmbeddedResource* table_;
};

}  // namespace platform
