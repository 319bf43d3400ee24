#pragma once
// TsxReplacement: what ChangeComponentClass carries from a component to the instance
// that replaces it besides the streamed state: the handlers the stream leaves out, the
// child controls and owned components it does not carry, and the handlers elsewhere in
// the owner that point at what it re-creates.

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "classlib/classes/Classes.h"

class TControl;

class TsxReplacement {
 public:
  // Refuses what cannot take Instance's place, before anything changes: a NewClass that
  // is not Instance's class or a descendant, or that the owner's published field of
  // Instance's name could not hold (EInvalidCast naming both classes), and a component
  // the stream carries that could not be made anew from it (EInvalidOperation).
  // Records: the components the stream carries (Instance and the components it writes
  // as its children, in stream order) with all their handlers; their child controls and
  // owned components that the stream does not carry; and the handlers of the other
  // components within Instance's owner that are bound to a component the stream carries.
  TsxReplacement(TComponent* Instance, const TComponentClass& NewClass);
  // Frees the components that Release took out of the old ownership and Restore never
  // placed: they go, as they would have with the old instance, when the replacement fails.
  ~TsxReplacement();
  TsxReplacement(const TsxReplacement&) = delete;
  TsxReplacement& operator=(const TsxReplacement&) = delete;

  // Just before the old instance is destroyed: the child controls that the stream does
  // not carry move to New, and the owned components it does not carry leave their
  // owners, so that neither goes with the old instance.
  void Release(TComponent* New);
  // The class of a component the stream carries, by its name; null if none has it.
  TClass StreamedClass(const String& ClassName) const;
  // After the stream was read into New: finds the namesake that the stream re-created
  // for each component it carries; gives the child controls back to their containers'
  // namesakes in their old control order, tab order and stacking order, and the owned
  // components to their owners' namesakes; writes back every recorded handler, its
  // object re-pointed from a replaced component to its namesake (cleared if none).
  void Restore(TComponent* New);

 private:
  struct TStreamed {
    TComponent* Old;  // compared only: destroyed with the old instance
    TClass Class;
    String Name;
    TPropList Events;
    std::vector<TMethod> Handlers;
    TComponent* New = nullptr;
  };
  struct TContainer {
    std::size_t Streamed;             // the container's place in FStreamed
    std::vector<TControl*> Controls;  // every child control, in control order
    std::vector<TControl*> TabOrder;  // the windowed ones, in tab order
    std::vector<TControl*> Stacking;  // those with windows, topmost first
    std::vector<TControl*> Kept;      // the ones the stream does not carry
  };
  struct TBinding {
    TComponent* Holder;
    PPropInfo Event;
    TMethod Handler;
  };
  struct THeld {
    TComponent* Component;
    TComponent* OldOwner;  // compared only
  };

  void AddStreamed(TComponent* Component);
  bool IsStreamed(const TObject* Object) const { return FIndex.contains(Object); }
  TComponent* NamesakeOf(const TObject* Old) const;
  TControl* Counterpart(TControl* Old) const;
  void FindNamesakes(TComponent* New);
  void PlaceChildren(const TContainer& Container, TComponent* New) const;
  TMethod Remap(TMethod Handler) const;

  std::vector<TStreamed> FStreamed;  // the first is the instance itself
  std::unordered_map<const TObject*, std::size_t> FIndex;
  std::vector<TContainer> FContainers;  // only those with children the stream does not carry
  std::vector<TBinding> FBindings;
  std::vector<THeld> FHeld;
  std::vector<TComponent*> FHeldApart;            // taken out of their owners, not yet placed
  std::unordered_set<const TComponent*> FBefore;  // what New owned before the stream was read
};
