/*
 * Serves the Win32 resource calls from tables that ResourceRegistration objects add when made and
 * withdraw when destroyed. An HRSRC is the address of a table entry and an HGLOBAL that of its
 * data, so nothing is copied or needs freeing, and a handle works only while its table is
 * registered. Callers find first, then load or ask the size, then lock.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <cwctype>
#include <utility>
#include <vector>

namespace {

struct Table {
  const platform::EmbeddedResource* entries;
  std::size_t count;
};

std::vector<Table>& Tables() {
  // Built on first use, so registrations made by static objects in other files find it ready
  // whatever their order.
  static std::vector<Table> tables;
  return tables;
}

bool IsIntResource(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

bool SameName(LPCWSTR a, LPCWSTR b) {
  // Small numbers travel in the pointer itself and must not be read as strings; a number matches
  // just the same number.
  if (IsIntResource(a) || IsIntResource(b)) return a == b;
  for (; *a && *b; ++a, ++b) {
    if (std::towupper(static_cast<wint_t>(*a)) != std::towupper(static_cast<wint_t>(*b))) return false;
  }
  // Both must end together: "AB" against "ABC" compares the terminator with 'C' and fails.
  return *a == *b;
}

const platform::EmbeddedResource* FromHandle(HRSRC resource) {
  const auto* entry = reinterpret_cast<const platform::EmbeddedResource*>(resource);
  for (const Table& table : Tables()) {
    // The address is checked against the tables before it is used, so null or an entry of a
    // withdrawn table gives null.
    if (entry >= table.entries && entry < table.entries + table.count) return entry;
  }
  return nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) return nullptr;
  // The latest registration wins, so a test can stand in for a resource of the program.
  const auto& tables = Tables();
  for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
    const Table& table = *it;
    for (std::size_t i = 0; i < table.count; ++i) {
      const platform::EmbeddedResource& entry = table.entries[i];
      if (SameName(entry.name, name) && SameName(entry.type, type)) {
        return reinterpret_cast<HRSRC>(const_cast<platform::EmbeddedResource*>(&entry));
      }
    }
  }
  return nullptr;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  const platform::EmbeddedResource* entry = FromHandle(resource);
  return entry ? entry->data : nullptr;
}

const void* LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  const platform::EmbeddedResource* entry = FromHandle(resource);
  return entry ? static_cast<DWORD>(entry->size) : 0;
}

namespace platform {

const char* ResourceSourceFile(LPCWSTR name, LPCWSTR type) {
  const EmbeddedResource* entry = FromHandle(FindResourceW(nullptr, name, type));
  return entry ? entry->source : nullptr;
}

ResourceRegistration::ResourceRegistration(const EmbeddedResource* table, std::size_t count) : table_(table) {
  Tables().push_back(Table{table, count});
}

ResourceRegistration::~ResourceRegistration() {
  auto& tables = Tables();
  tables.erase(std::remove_if(tables.begin(), tables.end(), [this](const Table& t) { return t.entries == table_; }),
               tables.end());
}

}  // namespace platform
