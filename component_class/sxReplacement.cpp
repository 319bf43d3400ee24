/*
 * Preserves what streaming alone would lose when one component is replaced by another. The
 * constructor checks the new class and takes a snapshot while the old instance is intact; Release
 * then detaches the parts the stream does not carry, and Restore, run after the stream was read
 * into the new instance, puts them back. FStreamed and its index FIndex join these steps: old
 * pointers are looked up there and answered with their namesakes. Once the old instance is gone,
 * those pointers serve as keys and must not be dereferenced.
 */
#include "component_class/sxReplacement.h"

#include "classlib/controls/WinControl.h"

namespace {

String LabelOf(const TComponent* Component) {
  return Component->Name().empty() ? "a " + Component->ClassName()
                                   : Component->Name() + " (" + Component->ClassName() + ")";
}

// The new instance takes the old one's place, its handlers and its name in the owner's
// field: a class that could not is refused.
void CheckNewClass(TComponent* Instance, const TComponentClass& NewClass) {
  if (!NewClass)
    throw EInvalidOperation("ChangeComponentClass: no class given to replace " + LabelOf(Instance) + " by");
  if (!NewClass->InheritsFrom(Instance->ClassType()))
    throw EInvalidCast("Cannot replace " + LabelOf(Instance) + " by a " + NewClass->ClassName() +
                       ": the new class must be " + Instance->ClassName() + " or a descendant of it");
  TComponent* Owner = Instance->Owner();
  // Without an owner or a name, no field of the owner can refer to Instance, so there is nothing
  // more to check.
  if (!Owner || Instance->Name().empty()) return;
  const TFieldInfo* Field = Owner->ClassType()->FindField(Instance->Name());
  // NewClass already descends from Instance's class, so this fails only where Instance itself does
  // not fit the field that bears its name.
  if (Field && !NewClass->InheritsFrom(Field->ClassFn()))
    throw EInvalidCast("Cannot replace " + LabelOf(Instance) + " by a " + NewClass->ClassName() + ": the field " +
                       Owner->ClassName() + "." + Field->Name + " holds a " + Field->ClassFn()->ClassName());
}

TPropList EventsOf(const TObject* Object) {
  TPropList List;
  GetPropList(Object->ClassInfo(), TTypeKinds{tkMethod}, List, true);
  return List;
}

// Depth first, each component ahead of what it owns; Owner itself is not added.
void AddOwned(TComponent* Owner, std::vector<TComponent*>& List) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* Component = Owner->Components(i);
    List.push_back(Component);
    AddOwned(Component, List);
  }
}

// Component and what a stream of Root writes as its children, in stream order.
void AddWritten(TComponent* Component, TComponent* Root, std::vector<TComponent*>& List) {
  List.push_back(Component);
  Component->GetChildren([&](TComponent* Child) { AddWritten(Child, Root, List); }, Root);
}

std::vector<TControl*> TabOrderOf(const TWinControl* Container) {
  std::vector<TWinControl*> All;
  Container->GetTabOrderList(All);
  std::vector<TControl*> List;
  // Tab positions count within one parent, so controls nested deeper are dropped.
  for (TWinControl* Control : All)
    if (Control->Parent() == Container) List.push_back(Control);
  return List;
}

std::vector<TControl*> StackingOf(TWinControl* Container) {
  std::vector<TControl*> List;
  // No window means no stacking to read; the empty list makes PlaceChildren move no windows.
  if (!Container->HandleAllocated()) return List;
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one beneath it, hence a list from top to
  // bottom.
  for (HWND Window = GetWindow(Container->Handle(), GW_CHILD); Window; Window = GetWindow(Window, GW_HWNDNEXT))
    if (TWinControl* Control = TWinControl::FindControl(Window); Control && Control->Parent() == Container)
      List.push_back(Control);
  return List;
}

}  // namespace

TsxReplacement::TsxReplacement(TComponent* Instance, const TComponentClass& NewClass) {
  CheckNewClass(Instance, NewClass);
  std::vector<TComponent*> Written;
  AddWritten(Instance, Instance, Written);
  // FStreamed must be complete before the loops below, since they sort everything by IsStreamed.
  for (TComponent* Component : Written) AddStreamed(Component);
  // Starts at 1 because entry 0 is Instance, whose place an object of NewClass takes.
  for (std::size_t k = 1; k < FStreamed.size(); ++k)
    if (!FStreamed[k].Class->CanCreate())
      throw EInvalidOperation("Cannot replace " + LabelOf(Instance) + ": it owns " + LabelOf(FStreamed[k].Old) +
                              ", which cannot be made anew from its class");

  for (std::size_t k = 0; k < FStreamed.size(); ++k) {
    auto* Container = dynamic_cast<TWinControl*>(FStreamed[k].Old);
    if (!Container) continue;
    TContainer Record{k, {}, {}, {}, {}};
    for (int i = 0; i < Container->ControlCount(); ++i) {
      TControl* Child = Container->Controls(i);
      Record.Controls.push_back(Child);
      if (!IsStreamed(Child)) Record.Kept.push_back(Child);
    }
    // Where the stream carries every child, there is nothing to hand back and no record is needed.
    if (Record.Kept.empty()) continue;
    Record.TabOrder = TabOrderOf(Container);
    Record.Stacking = StackingOf(Container);
    FContainers.push_back(std::move(Record));
  }

  // Only direct ownership counts: what a held component owns in turn stays with it.
  for (const TStreamed& Streamed : FStreamed)
    for (int i = 0; i < Streamed.Old->ComponentCount(); ++i)
      if (TComponent* Owned = Streamed.Old->Components(i); !IsStreamed(Owned)) FHeld.push_back({Owned, Streamed.Old});

  TComponent* Top = Instance->Owner() ? Instance->Owner() : Instance;
  std::vector<TComponent*> Holders{Top};
  AddOwned(Top, Holders);
  for (const TContainer& Container : FContainers)
    Holders.insert(Holders.end(), Container.Kept.begin(), Container.Kept.end());
  // A kept control is often owned within Top as well; Seen stops its handlers from being recorded
  // twice.
  std::unordered_set<const TComponent*> Seen;
  for (TComponent* Holder : Holders) {
    // Streamed components are skipped since their handlers are already in FStreamed.
    if (IsStreamed(Holder) || !Seen.insert(Holder).second) continue;
    for (PPropInfo Event : EventsOf(Holder)) {
      if (!Event->Writable()) continue;
      const TMethod Handler = GetMethodProp(Holder, Event);
      if (IsStreamed(Handler.Data)) FBindings.push_back({Holder, Event, Handler});
    }
  }
}

TsxReplacement::~TsxReplacement() {
  for (TComponent* Component : FHeldApart) Component->Free();
}

void TsxReplacement::AddStreamed(TComponent* Component) {
  if (IsStreamed(Component)) return;
  TStreamed Streamed{Component, Component->ClassType(), Component->Name(), EventsOf(Component), {}};
  // Handlers runs parallel to Events; Restore pairs the two by index.
  for (PPropInfo Event : Streamed.Events) Streamed.Handlers.push_back(GetMethodProp(Component, Event));
  FIndex.emplace(Component, FStreamed.size());
  FStreamed.push_back(std::move(Streamed));
}

TClass TsxReplacement::StreamedClass(const String& ClassName) const {
  for (const TStreamed& Streamed : FStreamed)
    if (SameText(Streamed.Class->ClassName(), ClassName)) return Streamed.Class;
  return nullptr;
}

void TsxReplacement::Release(TComponent* New) {
  // If New is not a windowed control, Parking is null and the kept children wait without a parent.
  auto* Parking = dynamic_cast<TWinControl*>(New);
  for (const TContainer& Container : FContainers)
    for (TControl* Child : Container.Kept) Child->SetParent(Parking);
  std::vector<TComponent*> Owned;
  AddOwned(New, Owned);
  // Taken before the stream is read, so that FindNamesakes can tell New's own parts from those the
  // stream adds.
  FBefore.insert(Owned.begin(), Owned.end());
  for (const THeld& Held : FHeld) {
    Held.Component->Owner()->RemoveComponent(Held.Component);
    FHeldApart.push_back(Held.Component);
  }
}

void TsxReplacement::Restore(TComponent* New) {
  // Must come first: every later step asks for the namesakes set here.
  FindNamesakes(New);
  for (const THeld& Held : FHeld) {
    TComponent* Owner = NamesakeOf(Held.OldOwner);
    (Owner ? Owner : New)->InsertComponent(Held.Component);
    // Once inserted, the component belongs to its new owner, and the destructor must no longer
    // free it.
    std::erase(FHeldApart, Held.Component);
  }
  for (const TContainer& Container : FContainers) PlaceChildren(Container, New);
  for (const TStreamed& Streamed : FStreamed) {
    if (!Streamed.New) continue;
    // The old class's property records fit the namesake, which is of the same class or, for New,
    // of a descendant.
    for (std::size_t i = 0; i < Streamed.Events.size(); ++i)
      if (Streamed.Events[i]->Writable()) SetMethodProp(Streamed.New, Streamed.Events[i], Remap(Streamed.Handlers[i]));
  }
  for (const TBinding& Binding : FBindings) SetMethodProp(Binding.Holder, Binding.Event, Remap(Binding.Handler));
}

// The stream re-creates its components in the order it holds them; components that
// New made itself, or that its loading added, are passed over.
void TsxReplacement::FindNamesakes(TComponent* New) {
  std::vector<TComponent*> Written;
  AddWritten(New, New, Written);
  FStreamed.front().New = New;
  std::size_t Next = 1;
  // Next moves past each match, so equal candidates pair up in order: of two unnamed buttons, the
  // first record takes the first and the second the next. A record without a match leaves Next
  // alone and its New null.
  for (std::size_t k = 1; k < FStreamed.size(); ++k)
    for (std::size_t t = Next; t < Written.size(); ++t) {
      TComponent* Candidate = Written[t];
      if (FBefore.contains(Candidate) || Candidate->ClassType() != FStreamed[k].Class ||
          Candidate->Name() != FStreamed[k].Name)
        continue;
      FStreamed[k].New = Candidate;
      Next = t + 1;
      break;
    }
}

// Null means either that Old was not recorded or that it has no namesake; callers that must tell
// these apart ask IsStreamed first.
TComponent* TsxReplacement::NamesakeOf(const TObject* Old) const {
  auto It = FIndex.find(Old);
  return It == FIndex.end() ? nullptr : FStreamed[It->second].New;
}

// A kept control stands for itself; a streamed one gives its namesake, or null.
TControl* TsxReplacement::Counterpart(TControl* Old) const {
  return IsStreamed(Old) ? dynamic_cast<TControl*>(NamesakeOf(Old)) : Old;
}

void TsxReplacement::PlaceChildren(const TContainer& Container, TComponent* New) const {
  auto* Target = dynamic_cast<TWinControl*>(FStreamed[Container.Streamed].New);
  if (!Target) Target = dynamic_cast<TWinControl*>(New);
  if (!Target) return;
  for (TControl* Child : Container.Kept) Child->SetParent(Target);

  // Index grows only for controls actually placed, leaving no gaps: with A, K, B recorded and A
  // lacking a namesake, K gets 0 and B gets 1.
  int Index = 0;
  for (TControl* Old : Container.Controls)
    if (TControl* Child = Counterpart(Old); Child && Child->Parent() == Target) Target->SetControlIndex(Child, Index++);
  int TabOrder = 0;
  for (TControl* Old : Container.TabOrder)
    if (auto* Child = dynamic_cast<TWinControl*>(Counterpart(Old)); Child && Child->Parent() == Target)
      Child->SetTabOrder(TabOrder++);
  if (Target->HandleAllocated()) {
    // The first window goes to the top and each later one directly beneath the one before, which
    // rebuilds the recorded order.
    HWND Above = HWND_TOP;
    for (TControl* Old : Container.Stacking)
      if (auto* Child = dynamic_cast<TWinControl*>(Counterpart(Old));
          Child && Child->Parent() == Target && Child->HandleAllocated()) {
        SetWindowPos(Child->Handle(), Above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Above = Child->Handle();
      }
  }
  // Comes last, so that alignment works on the restored control order.
  Target->Realign();
}

// Only the object changes, the code address stays; a handler on an object that was not replaced
// passes through untouched.
TMethod TsxReplacement::Remap(TMethod Handler) const {
  if (!IsStreamed(Handler.Data)) return Handler;
  TComponent* Namesake = NamesakeOf(Handler.Data);
  if (!Namesake) return TMethod{};
  Handler.Data = Namesake;
  return Handler;
}
