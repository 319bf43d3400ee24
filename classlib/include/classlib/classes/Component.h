#pragma once
// TComponent: an object with an owner that destroys it, a name unique among the
// owner's components, and the owner's published field of that name bound to it.
//
// Components live on the heap: `new TButton(Owner)` (or TComponentClass::Create) inserts
// the new object at the end of Owner's list; Free() destroys it, or its owner does.
// Destruction order: Destroying(), free-notified components told (opRemove), the owner
// removes it (its notification, the owner's published field cleared), then its own
// components are freed, last first.
//
// A component may be freed from inside one of its own handlers (an OnClick that frees
// or replaces its Sender).  Every message the component dispatches runs inside a
// THandlerScope; Free inside one tears the component down at once (owner, parent,
// name, window) but keeps its memory until the outermost scope leaves, so the handlers
// below it return into a live object.  A handler that goes on after raising an event
// asks Freeing() before it does anything more with the component.

#include <cstdint>
#include <functional>
#include <vector>

#include "classlib/classes/Persistent.h"

class TReader;
class TWriter;

enum TOperation { opInsert, opRemove };

enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
  SX_DECLARE_CLASS(TComponent, TPersistent)
 public:
  explicit TComponent(TComponent* AOwner);
  // Teardown runs the components' own notifications; one that throws here is a fault,
  // and the destructor, noexcept, ends the program where it happened.
  ~TComponent() override;  // NOLINT(bugprone-exception-escape)

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;                 // EListError when out of range
  int ComponentIndex() const;                              // position in the owner's list, -1 without owner
  TComponent* FindComponent(std::string_view Name) const;  // case-insensitive; null if none
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();

  const String& Name() const { return FName; }
  // Empty, or a valid identifier unique among the owner's components (case-insensitive);
  // otherwise EComponentError naming it.  Re-binds the owner's published fields.
  virtual void SetName(const String& NewName);
  std::intptr_t Tag() const { return FTag; }
  void SetTag(std::intptr_t Value) { FTag = Value; }
  TComponentState ComponentState() const { return FComponentState; }

  // AComponent is told (Notification opRemove) when this component goes away, and
  // vice versa.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // Streaming hooks.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  // Called by the reader on each child component read, with the component whose
  // children it is (TControl sets its Parent).
  virtual void SetParentComponent(TComponent* Value);
  // The components written as this one's children; by default the owned components
  // (in creation order) that have no parent.  Root is the component being written.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  virtual TComponent* GetChildOwner() { return nullptr; }  // null: the reader's root
  virtual TComponent* GetChildParent() { return this; }
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);

  void Destroying();
  void BeforeDestruction() override;
  // True from the start of the component's destruction (its own Free or its owner's).
  bool Freeing() const { return FComponentState.Contains(csDestroying); }
  // Messages go through one scope each (see above).
  void Dispatch(TMessage& Message) override;

  // Holds a component's memory while code of it runs that may free it.
  class THandlerScope {
   public:
    explicit THandlerScope(TComponent* AComponent) : FComponent(AComponent) { ++FComponent->FHandlerDepth; }
    ~THandlerScope();
    THandlerScope(const THandlerScope&) = delete;
    THandlerScope& operator=(const THandlerScope&) = delete;

   private:
    TComponent* FComponent;
  };
  String GetNamePath() const override;

 protected:
  // After the reader has set every property of every component it read.  Clears csLoading.
  virtual void Loaded();
  // Owners and free-notified components hear of insertions and removals; the default
  // passes the notification on to every owned component.  An insertion is announced
  // from the TComponent constructor: the new component is not fully built yet.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void SetChildOrder(TComponent* /*Child*/, int /*Order*/) {}
  void ChangeName(const String& NewName);
  bool DeleteDeferred() override;
  void SetComponentState(TComponentState State) { FComponentState = State; }

 private:
  friend class TReader;
  friend class TWriter;
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  // The owner's published field of this component's name designates it (or not).
  void SetReference(bool Enable);
  void CheckReference(const String& NewName) const;
  void RemoveNotification(TComponent* AComponent);
  void NotifyFreeNotifies();
  void Teardown();

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  String FName;
  std::intptr_t FTag = 0;
  TComponentState FComponentState;
  bool FFieldsAlive = true;
  bool FDeletePending = false;  // freed inside a handler scope: the last scope deletes
  int FHandlerDepth = 0;
};

// Global component look-up: every live form, whoever owns it, is found here (the forms
// register the look-up).  A component read as a root takes a name with "_1", "_2" ...
// appended when the name it reads is already borne by a component found here.
using TFindGlobalComponent = TComponent* (*)(const String& Name);
void RegisterFindGlobalComponent(TFindGlobalComponent Fn);
void UnregisterFindGlobalComponent(TFindGlobalComponent Fn);
TComponent* FindGlobalComponent(const String& Name);

// Class registry by name, for creating components read by class name.
void RegisterClass(TClass Class);  // EFilerError if another class of that name exists
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass Class);
TClass GetClass(std::string_view ClassName);   // null if not registered
TClass FindClass(std::string_view ClassName);  // EClassNotFound "Class TX not found"
std::vector<TClass> RegisteredClasses();       // by name
