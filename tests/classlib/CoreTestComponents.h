#pragma once
// Small component classes of the class library tests: a widget with properties of every
// streamed kind, a nested font object, a container, and a form-like root.

#include <string>
#include <vector>

#include "classlib/classes/Classes.h"
#include "classlib/classes/ObjectText.h"

enum TCoreShape { xsCircle, xsSquare, xsTriangle };
SX_DECLARE_ENUM(TCoreShape)

enum TCoreStyle { xfBold, xfItalic, xfUnderline, xfStrikeOut };
SX_DECLARE_ENUM(TCoreStyle)
using TCoreStyles = TSet<TCoreStyle>;

enum TCoreColor : std::int32_t {};
SX_DECLARE_INTEGER_TYPE(TCoreColor)
inline constexpr TCoreColor xcRed = static_cast<TCoreColor>(0x0000FF);
inline constexpr TCoreColor xcBtnFace = static_cast<TCoreColor>(-16777201);

using TCoreChangeEvent = TEvent<TObject*, int>;

// Records what the components do, in order.
std::vector<std::string>& CoreTestLog();

class TCoreFont : public TPersistent {
  SX_DECLARE_CLASS(TCoreFont, TPersistent)
 public:
  int Height() const { return FHeight; }
  void SetHeight(int Value) { FHeight = Value; }
  String FontName;
  TCoreStyles Style;
  TCoreColor Color = xcRed;
  void Assign(TPersistent* Source) override;

 private:
  int FHeight = -11;
};

class TCoreWidget : public TComponent {
  SX_DECLARE_CLASS(TCoreWidget, TComponent)
 public:
  explicit TCoreWidget(TComponent* AOwner) : TComponent(AOwner) {}
  ~TCoreWidget() override;

  int Left = 0;
  int Width = 100;
  bool Visible = true;
  bool Enabled = true;  // declared without a default: always stored
  TCoreShape Shape = xsCircle;
  TCoreStyles Options;
  String Caption;
  TCoreColor Color = xcBtnFace;
  std::int64_t Big = 0;
  TCoreWidget* Buddy = nullptr;
  std::vector<unsigned char> Items;  // defined binary data
  std::vector<String> Lines;         // defined list data

  TCoreFont* Font() const { return FFont.get(); }
  void SetFont(TCoreFont* Value) { FFont->Assign(Value); }

  TNotifyEvent OnClick;
  TCoreChangeEvent OnChange() const { return FOnChange; }
  void SetOnChange(TCoreChangeEvent Value) { FOnChange = Value; }
  TNotifyEvent OnAfter() const { return FOnAfter; }  // read-only event
  void SetOnAfterDirect(TNotifyEvent Value) { FOnAfter = Value; }

  void WidgetClick(TObject* Sender);
  void WidgetChange(TObject* Sender, int Value);

  TComponent* ParentComponent() const { return FParentComponent; }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return FParentComponent; }
  void SetParentComponent(TComponent* Value) override { FParentComponent = Value; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

  int LoadedCount = 0;
  std::vector<std::pair<TComponent*, TOperation>> Notifications;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;

 private:
  std::unique_ptr<TCoreFont> FFont = std::make_unique<TCoreFont>();
  TCoreChangeEvent FOnChange;
  TNotifyEvent FOnAfter;
  TComponent* FParentComponent = nullptr;
};

// Redeclares Caption and adds properties whose names sort around the inherited ones.
class TCoreWidgetEx : public TCoreWidget {
  SX_DECLARE_CLASS(TCoreWidgetEx, TCoreWidget)
 public:
  explicit TCoreWidgetEx(TComponent* AOwner) : TCoreWidget(AOwner) {}
  int alpha = 0;
  int Zeta = 0;
  int beta = 0;
  TNotifyEvent onDone;
};

// Not a widget: a field of class TCoreWidget must not designate it.
class TCoreOther : public TComponent {
  SX_DECLARE_CLASS(TCoreOther, TComponent)
 public:
  explicit TCoreOther(TComponent* AOwner) : TComponent(AOwner) {}
  void OtherClick(TObject* Sender);
};

// A form-like root: published component fields and methods, children by parent.
class TCoreForm : public TComponent {
  SX_DECLARE_CLASS(TCoreForm, TComponent)
 public:
  explicit TCoreForm(TComponent* AOwner) : TComponent(AOwner) {}
  ~TCoreForm() override;

  TCoreWidget* Panel1 = nullptr;
  TCoreWidget* Button1 = nullptr;
  TCoreWidget* TreeView1 = nullptr;
  String Caption;
  TNotifyEvent OnCreate;

  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  int LoadedCount = 0;

 protected:
  void Loaded() override;
};

// Reads its form resource once fully constructed, as a form class does.
class TCoreResForm : public TCoreForm {
  SX_DECLARE_CLASS(TCoreResForm, TCoreForm)
 public:
  explicit TCoreResForm(TComponent* AOwner) : TCoreForm(AOwner) {}
  void AfterConstruction() override;
};

// A class with message handlers, for Dispatch.
class TCoreHandlerBase : public TObject {
  SX_DECLARE_CLASS(TCoreHandlerBase, TObject)
 public:
  void DefaultHandler(TMessage& Message) override;
  std::vector<std::string> Trace;
  bool BasePassesOn = false;

 protected:
  void WMUser1(TMessage& Message);
};

class TCoreHandler : public TCoreHandlerBase {
  SX_DECLARE_CLASS(TCoreHandler, TCoreHandlerBase)
 private:
  void WMUser1(TMessage& Message);
  void WMUser2(TMessage& Message);
};

// Streams `Text` (the text form) into binary.
void CoreTextToBinary(const String& Text, TMemoryStream& Out);
String CoreBinaryToText(TStream& In);
