#pragma once
// Registers a form resource for a test from its text form, as the build does for the
// program's own forms.

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "classlib/classes/MemoryStream.h"
#include "classlib/classes/ObjectText.h"
#include "platform/Resources.h"

class TestFormResource {
 public:
  // Text is the form as text; Raw, when set, is taken as the binary stream unchanged.
  // Source, when given, is the file the resource says it was made from.
  TestFormResource(const wchar_t* Name, const std::string& Text, bool Raw = false, const char* Source = nullptr)
      : name_(Name) {
    if (Raw) {
      bytes_.assign(Text.begin(), Text.end());
    } else {
      TMemoryStream in;
      in.Write(Text.data(), static_cast<Int64>(Text.size()));
      in.SetPosition(0);
      TMemoryStream out;
      ObjectTextToBinary(&in, &out);
      bytes_.assign(out.Memory(), out.Memory() + out.Size());
    }
    table_[0] = platform::EmbeddedResource{name_.c_str(), RT_RCDATA, bytes_.data(), bytes_.size(), Source};
    registration_ = std::make_unique<platform::ResourceRegistration>(table_, 1);
  }

 private:
  std::wstring name_;
  std::vector<unsigned char> bytes_;
  platform::EmbeddedResource table_[1] = {};
  std::unique_ptr<platform::ResourceRegistration> registration_;
};
