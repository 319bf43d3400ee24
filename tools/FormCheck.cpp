#include "FormCheck.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "classlib/classes/MemoryStream.h"
#include "classlib/classes/ObjectText.h"
#include "classlib/classes/Reader.h"
#include "classlib/rtl/Format.h"

namespace {

std::vector<String> Split(const String& Line) {
  std::vector<String> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = Line.find('\t', start);
    fields.push_back(Line.substr(start, tab == String::npos ? String::npos : tab - start));
    if (tab == String::npos) return fields;
    start = tab + 1;
  }
}

// "(TObject*, TTreeNode*)" from the mangled name of `void (*)(TObject*, TObject*,
// TTreeNode*)`, the trampoline of a handler whose object comes first.
String Parameters(const String& Mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(Mangled.c_str(), nullptr, nullptr, &status),
                                              std::free);
  if (status != 0 || !text) return Mangled;
  String full = text.get();
  const std::size_t open = full.find(")(TObject*");
  if (open == String::npos) return full;
  String rest = full.substr(open + 10);
  if (rest.starts_with(", ")) rest.erase(0, 2);
  return "(" + rest;
}

}  // namespace

TFormCheck::TFormCheck(const String& Catalog) {
  std::istringstream in(Catalog);
  String line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    const std::vector<String> f = Split(line);
    const auto need = [&](std::size_t n) {
      if (f.size() != n)
        throw EParserError(Format("class catalog line %d: \"%s\" is no catalog entry", {number, line}));
    };
    if (f[0] == "registered") {
      need(2);
      FRegistered.insert(UpperCase(f[1]));
    } else if (f[0] == "class") {
      need(3);
      FClasses[UpperCase(f[1])].Names[""] = f[1];
    } else if (f[0] == "prop") {
      need(4);
      FClasses[UpperCase(f[1])].Props[UpperCase(f[2])] = f[3];
    } else if (f[0] == "method") {
      need(4);
      TClassEntry& c = FClasses[UpperCase(f[1])];
      c.Methods[UpperCase(f[2])] = f[3];
      c.Names[UpperCase(f[2])] = f[2];
    } else if (f[0] == "field") {
      need(3);
      FClasses[UpperCase(f[1])].Fields.insert(UpperCase(f[2]));
    } else {
      need(0);
    }
  }
}

// One pass over the binary stream, with the text line of each object and property.
class TFormCheck::TWalk {
 public:
  TWalk(const TFormCheck& Check, TReader& Reader, const std::vector<TTextLine>& Lines)
      : FCheck(Check), FReader(Reader) {
    for (const TTextLine& l : Lines) FLines[l.Offset] = l.Line;
  }

  void Root() {
    FReader.ReadSignature();
    const long long line = LineHere();
    const String className = FReader.ReadStr();
    auto it = FCheck.FClasses.find(UpperCase(className));
    if (it == FCheck.FClasses.end()) {
      Problem(line, "class " + className + " is not a form class the program creates with CreateForm");
      FReader.ReadStr();
      SkipBody();
      return;
    }
    FRoot = &it->second;
    FRootName = className;
    FReader.ReadStr();
    Body(&it->second, className);
  }

  std::vector<TProblem> Problems;

 private:
  long long LineHere() const {
    auto it = FLines.find(FReader.Position());
    return it == FLines.end() ? 0 : static_cast<long long>(it->second);
  }
  void Problem(long long Line, const String& What) { Problems.push_back(TProblem{Line, What}); }

  void Body(const TClassEntry* Class, const String& ClassName) {
    while (!FReader.EndOfList()) Property(Class, ClassName);
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) Child();
    FReader.ReadListEnd();
  }

  void SkipBody() { Body(nullptr, ""); }

  void Child() {
    const long long line = LineHere();
    const String className = FReader.ReadStr();
    const String name = FReader.ReadStr();
    // Under a root of no known class nothing more can be told.
    if (!FRoot) {
      SkipBody();
      return;
    }
    const String key = UpperCase(className);
    const bool known = FCheck.FRegistered.count(key) || (FRoot->Fields.count(key));
    auto it = FCheck.FClasses.find(key);
    if (!known || it == FCheck.FClasses.end()) {
      Problem(line, "class " + className + " of " + name +
                        " is unknown: neither registered (RegisterClass) nor the class of a published field of " +
                        FRootName);
      SkipBody();
      return;
    }
    Body(&it->second, className);
  }

  void Property(const TClassEntry* Class, const String& ClassName) {
    const long long line = LineHere();
    const String name = FReader.ReadStr();
    if (!Class) {
      FReader.SkipValue();
      return;
    }
    auto it = Class->Props.find(UpperCase(name));
    if (it == Class->Props.end()) {
      Problem(line, ClassName + " has no published property " + name);
      FReader.SkipValue();
      return;
    }
    if (it->second == "-" || !FRoot) {
      FReader.SkipValue();
      return;
    }
    if (FReader.NextValue() == vaNil) {
      FReader.SkipValue();
      return;
    }
    if (FReader.NextValue() != vaIdent) {
      Problem(line, name + " takes the name of a method of " + FRootName);
      FReader.SkipValue();
      return;
    }
    const String handler = FReader.ReadIdent();
    auto m = FRoot->Methods.find(UpperCase(handler));
    if (m == FRoot->Methods.end()) {
      Problem(line, FRootName + " has no published method " + handler + " (for " + name + ")");
    } else if (m->second != it->second) {
      Problem(line, FRootName + "::" + FRoot->Names.at(UpperCase(handler)) + " takes " + Parameters(m->second) + ", " +
                        name + " needs " + Parameters(it->second));
    }
  }

  const TFormCheck& FCheck;
  TReader& FReader;
  std::map<Int64, std::int64_t> FLines;
  const TClassEntry* FRoot = nullptr;
  String FRootName;
};

std::vector<TFormCheck::TProblem> TFormCheck::Check(const String& FormText) const {
  TMemoryStream text;
  text.WriteBuffer(FormText.data(), static_cast<Int64>(FormText.size()));
  text.SetPosition(0);
  TMemoryStream binary;
  std::vector<TTextLine> lines;
  ObjectTextToBinary(&text, &binary, &lines);
  binary.SetPosition(0);
  TReader reader(&binary);
  TWalk walk(*this, reader, lines);
  walk.Root();
  return walk.Problems;
}
