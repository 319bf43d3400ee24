/*
 * Implements ownership, naming, mutual free notification and destruction of components, together
 * with the process-wide class registry and global look-up. Insert and Remove keep an owner's
 * FComponents and its components' FOwner in step, while SetReference mirrors a component's name
 * into the owner's field of that name. Destruction goes through Teardown, which may run twice, so
 * its steps tolerate work already done. FFieldsAlive turns false once the derived parts of an
 * object are gone, and the field code checks it before touching the owner.
 */
#include "classlib/classes/Component.h"

#include <algorithm>
#include <map>

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/rtl/Format.h"
#include "classlib/classes/Reader.h"
#include "classlib/classes/Writer.h"

SX_IMPLEMENT_CLASS(TComponent) {
  c.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  c.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* AOwner) {
  // The name is still empty at this point, so the insertion sets no field of the owner; SetName
  // does that later.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {  // NOLINT(bugprone-exception-escape): see the declaration
  // Reached without Free (plain delete): the derived parts are gone, so nothing may
  // write this object's published fields or call its overrides any more.
  FFieldsAlive = false;
  // If BeforeDestruction has already run, the owner, the owned components and the notification
  // list are gone, and this second pass has next to nothing to do.
  Teardown();
}

void TComponent::BeforeDestruction() { Teardown(); }

// The order matters. The whole subtree is marked csDestroying first, so whoever is notified can
// see it; the owner is left while FName is still set, since the name finds the field to clear;
// owned components go last.
void TComponent::Teardown() {
  if (!FComponentState.Contains(csDestroying)) Destroying();
  NotifyFreeNotifies();
  if (FOwner) FOwner->RemoveComponent(this);
  DestroyComponents();
}

void TComponent::Dispatch(TMessage& Message) {
  // The scope holds back a deletion requested by a handler until the outermost Dispatch ends. The
  // object may be gone once the scope closes, so nothing here may use it after that.
  const THandlerScope scope(this);
  inherited::Dispatch(Message);
}

// False means no handler is running and the caller may delete at once; true means the last
// THandlerScope will do it.
bool TComponent::DeleteDeferred() {
  if (FHandlerDepth == 0) return false;
  FDeletePending = true;
  return true;
}

TComponent::THandlerScope::~THandlerScope() {
  // With a message dispatched from inside a handler the depth falls from 2 to 1 to 0, and a
  // pending deletion happens only at 0.
  if (--FComponent->FHandlerDepth == 0 && FComponent->FDeletePending) delete FComponent;
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState << csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount())
    throw EListError(Format("List index out of bounds (%d): %s has %d components",
                            {Index, FName.empty() ? ClassName() : FName, ComponentCount()}));
  return FComponents[static_cast<std::size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto it = std::find(FOwner->FComponents.begin(), FOwner->FComponents.end(), this);
  return it == FOwner->FComponents.end() ? -1 : static_cast<int>(it - FOwner->FComponents.begin());
}

TComponent* TComponent::FindComponent(std::string_view Name) const {
  // Unnamed components have an empty FName, so without this test an empty Name would find the
  // first of them.
  if (Name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, Name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->FOwner == this) return;
  ValidateRename(AComponent, {}, AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  // SetReference looks up the field through FOwner, so it has to come after Insert here and before
  // Remove in RemoveComponent.
  AComponent->SetReference(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->FOwner != this) return;
  ValidateRename(AComponent, AComponent->FName, {});
  // Sent while AComponent is still in the list and still has its owner, so it receives the
  // notification too, as do its siblings.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // The list is read afresh on each pass because freeing one component may take others with it.
  // Normally a component leaves the list through its own Teardown; once the derived parts of this
  // owner are gone it is detached first, so that it does not call back into RemoveComponent.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    if (!FFieldsAlive) Remove(c);
    c->Free();
  }
}

void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("\"" + NewName +
                          "\" is not a valid component name: use letters, digits and _, not starting with a digit");
  // The checks come before any change, so an exception leaves the old name and field as they were.
  // Renaming Edit1 to Edit2 then clears the field Edit1, if it holds this component, before the
  // field Edit2 is set.
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  else ValidateRename(nullptr, FName, NewName);
  CheckReference(NewName);
  SetReference(false);
  ChangeName(NewName);
  SetReference(true);
}

void TComponent::ChangeName(const String& NewName) { FName = NewName; }

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  // A change of case only, such as edit1 to Edit1, needs no search, as names are compared without
  // case.
  if (AComponent && AComponent->FOwner == this && !NewName.empty() && !SameText(CurName, NewName)) {
    TComponent* other = FindComponent(NewName);
    if (other && other != AComponent)
      throw EComponentError("A component named " + NewName + " already exists in " +
                            (FName.empty() ? ClassName() : FName));
  }
}

void TComponent::CheckReference(const String& NewName) const {
  if (!FOwner || NewName.empty() || !FOwner->FFieldsAlive) return;
  const TFieldInfo* f = FOwner->ClassType()->FindField(NewName);
  // SetReference will store this component in the field, so its class must be the field's class or
  // a descendant.
  if (f && !ClassType()->InheritsFrom(f->ClassFn()))
    throw EComponentError("Cannot name a " + ClassName() + " " + NewName + ": the field " + FOwner->ClassName() + "." +
                          f->Name + " holds a " + f->ClassFn()->ClassName());
}

void TComponent::SetReference(bool Enable) {
  if (!FOwner || FName.empty() || !FOwner->FFieldsAlive) return;
  const TFieldInfo* f = FOwner->ClassType()->FindField(FName);
  if (!f) return;
  if (Enable) f->Set(FOwner, this);
  else if (f->Get(FOwner) == this) f->Set(FOwner, nullptr);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // A notified component may remove others, hence the walk from the end with a second bounds test.
  // If the call at index 3 leaves two components, index 2 is skipped and the walk goes on at 1.
  for (std::size_t i = FComponents.size(); i-- > 0;)
    if (i < FComponents.size()) FComponents[i]->Notification(AComponent, Operation);
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // The link is entered on both sides, once each, so whichever component goes first can tell the
  // other and leave no pointer to itself behind.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
  FComponentState << csFreeNotification;
  AComponent->FComponentState << csFreeNotification;
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
  if (FFreeNotifies.empty()) FComponentState >> csFreeNotification;
}

void TComponent::NotifyFreeNotifies() {
  while (!FFreeNotifies.empty()) {
    // The entry is taken off both lists before the call, so the loop advances whatever the handler
    // does, and the list is read again afterwards because the handler may change it.
    TComponent* c = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    c->RemoveNotification(this);
    c->Notification(this, opRemove);
  }
}

void TComponent::SetParentComponent(TComponent* /*Value*/) {}

void TComponent::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
  // An index, unlike an iterator, stays usable if Proc adds components and the vector reallocates.
  for (std::size_t i = 0; i < FComponents.size(); ++i)
    if (!FComponents[i]->HasParent()) Proc(FComponents[i]);
}

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::Loaded() { FComponentState >> csLoading; }

String TComponent::GetNamePath() const { return FName; }

// Global look-up and class registry

namespace {

std::vector<TFindGlobalComponent>& GlobalFinders() {
  // A local static is built on first use, so a registration made during static initialisation of
  // another source file finds it ready.
  static std::vector<TFindGlobalComponent> finders;
  return finders;
}

std::map<String, TClass>& ClassRegistry() {
  static std::map<String, TClass> classes;
  return classes;
}

}  // namespace

void RegisterFindGlobalComponent(TFindGlobalComponent Fn) {
  auto& f = GlobalFinders();
  if (Fn && std::find(f.begin(), f.end(), Fn) == f.end()) f.push_back(Fn);
}

void UnregisterFindGlobalComponent(TFindGlobalComponent Fn) {
  auto& f = GlobalFinders();
  f.erase(std::remove(f.begin(), f.end(), Fn), f.end());
}

TComponent* FindGlobalComponent(const String& Name) {
  // Finders are asked in order of registration, and the first component found wins.
  for (TFindGlobalComponent fn : GlobalFinders())
    if (TComponent* c = fn(Name)) return c;
  return nullptr;
}

void RegisterClass(TClass Class) {
  // Keys are upper-cased to make look-up independent of case. Registering the same class again
  // does nothing; another class under the same name is refused.
  auto [it, inserted] = ClassRegistry().emplace(UpperCase(Class->ClassName()), Class);
  if (!inserted && it->second != Class)
    throw EFilerError("A class named " + Class->ClassName() + " is already registered");
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass c : Classes) RegisterClass(c);
}

void UnRegisterClass(TClass Class) {
  auto it = ClassRegistry().find(UpperCase(Class->ClassName()));
  // The entry goes only if it holds this very class, so a namesake that is registered keeps its
  // place.
  if (it != ClassRegistry().end() && it->second == Class) ClassRegistry().erase(it);
}

TClass GetClass(std::string_view ClassName) {
  auto it = ClassRegistry().find(UpperCase(String(ClassName)));
  return it == ClassRegistry().end() ? nullptr : it->second;
}

std::vector<TClass> RegisteredClasses() {
  std::vector<TClass> result;
  // The map yields the classes sorted by upper-cased name, independent of the order of
  // registration.
  for (const auto& [name, c] : ClassRegistry()) result.push_back(c);
  return result;
}

TClass FindClass(std::string_view ClassName) {
  TClass c = GetClass(ClassName);
  if (!c) throw EClassNotFound("Class " + String(ClassName) + " not found");
  return c;
}
