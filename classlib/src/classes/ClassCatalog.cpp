/*
 * Describes classes as text, one line per fact with tabs between the fields: registered names, a
 * class with its parent, the property paths a form may set, methods and field classes.
 * TClassCatalog::Describe drives a single TCatalogWriter, which appends to one string and
 * remembers the classes it has done. The roots come first and are never instantiated; registered
 * classes and the classes of the roots' fields follow, created where possible, because a live
 * object also shows the names it registers in DefineProperties and the actual classes of its
 * nested objects.
 */
#include "classlib/classes/ClassCatalog.h"

#include <memory>
#include <set>

#include "classlib/classes/Component.h"
#include "classlib/classes/Filer.h"
#include "classlib/rtl/Format.h"
#include "classlib/rtl/TypInfo.h"

namespace {

// Nested persistent objects are followed this deep (Font.Style is two).
constexpr int kMaxDepth = 4;

// Takes down the names DefineProperties registers, and nothing else.
class TNameRecorder final : public TFiler {
 public:
  TNameRecorder() : TFiler(nullptr) {}
  // The flag and both procedures are ignored, so a name is recorded even when the object has
  // nothing to store under it at the moment.
  void DefineProperty(const String& Name, const TReaderProc&, const TWriterProc&, bool) override {
    Names.push_back(Name);
  }
  void DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc&, bool) override {
    Names.push_back(Name);
  }
  std::vector<String> Names;
};

String Signature(const std::type_info* Type) { return Type ? String(Type->name()) : String("-"); }

}  // namespace

class TCatalogWriter {
 public:
  explicit TCatalogWriter(String& Out) : FOut(Out) {}

  void Class(TClass Class, bool Construct) {
    // The first visit counts: a class described as a root, without an instance, gets no second
    // description when its turn as a registered class comes.
    if (!FDone.insert(Class).second) return;
    Line({"class", Class->ClassName(), Class->ClassParent() ? Class->ClassParent()->ClassName() : String("-")});
    std::unique_ptr<TComponent> instance;
    if (Construct && Class->CanCreate()) {
      try {
        instance.reset(Class->CreateComponent(nullptr));
      } catch (const std::exception&) {
        // A class that cannot be made here is described by its published properties.
      }
    }
    Properties(Class->ClassName(), Class, instance.get(), "", 0);
    // One set serves both loops; the M and F prefixes keep a method apart from a field class of
    // the same name. Going from the class up to its ancestors, the most derived entry is the one
    // written.
    std::set<String> seen;
    for (TClass c = Class; c; c = c->ClassParent()) {
      for (const TMethodInfo& m : c->OwnMethods())
        if (seen.insert("M" + UpperCase(m.Name)).second)
          Line({"method", Class->ClassName(), m.Name, Signature(m.Signature)});
      for (const TFieldInfo& f : c->OwnFields()) {
        const String fieldClass = f.ClassFn()->ClassName();
        if (seen.insert("F" + UpperCase(fieldClass)).second) Line({"field", Class->ClassName(), fieldClass});
      }
    }
  }

  void Line(std::initializer_list<String> Fields) {
    bool first = true;
    for (const String& f : Fields) {
      if (!first) FOut += '\t';
      FOut += f;
      first = false;
    }
    FOut += '\n';
  }

 private:
  // The paths a form may set on an object of Class (Instance when one exists), each
  // prefixed with Prefix.
  void Properties(const String& Owner, TClass Class, TPersistent* Instance, const String& Prefix, int Depth) {
    // Depth is 0 for the component itself. With a kMaxDepth of 4 a path has at most five names, as
    // in A.B.C.D.E, which also ends the recursion for a class that has a property of its own type.
    std::set<String> seen;
    for (TClass c = Class; c; c = c->ClassParent())
      for (const auto& p : c->OwnProperties()) {
        if (!seen.insert(UpperCase(p->Name)).second) continue;
        const PTypeInfo type = p->PropType();
        const String path = Prefix + p->Name;
        Line({"prop", Owner, path, type->Kind == tkMethod ? Signature(type->MethodSignature) : String("-")});
        // A component-valued property names another component; any other object is
        // streamed in place, its own properties under this one's name.
        if (type->Kind != tkClass || !type->ClassType || type->ClassType->InheritsFrom(ClassOf<TComponent>()) ||
            Depth >= kMaxDepth)
          continue;
        TObject* value = Instance && p->GetObj ? p->GetObj(Instance) : nullptr;
        auto* nested = dynamic_cast<TPersistent*>(value);
        // An existing object is described by its actual class, which may publish more than the
        // declared one; without an object the declared class has to do.
        Properties(Owner, nested ? nested->ClassType() : type->ClassType, nested, path + ".", Depth + 1);
      }
    if (Instance) {
      TNameRecorder recorder;
      Instance->DefineProperties(&recorder);
      for (const String& n : recorder.Names) Line({"prop", Owner, Prefix + n, "-"});
    }
  }

  String& FOut;
  std::set<TClass> FDone;
};

String TClassCatalog::Describe(const std::vector<TClass>& Roots) {
  String out;
  TCatalogWriter writer(out);
  for (TClass c : RegisteredClasses()) writer.Line({"registered", c->ClassName()});
  for (TClass root : Roots) writer.Class(root, false);
  for (TClass c : RegisteredClasses()) writer.Class(c, true);
  for (TClass root : Roots)
    for (TClass c = root; c; c = c->ClassParent())
      for (const TFieldInfo& f : c->OwnFields()) writer.Class(f.ClassFn(), true);
  return out;
}
