/*
 * Publishes the members of the test components under the names used for streaming and lookup, and
 * gives their methods bodies that leave a trace. The widget and the form add lines to one shared
 * log, so a test can check what happened and in which order, while the message handler classes
 * keep a Trace in each object. GetChildren decides how objects nest when a tree is written, and
 * Notification drops pointers to components that go away.
 */
#include "CoreTestComponents.h"

SX_DEFINE_ENUM(TCoreShape, xsCircle, xsSquare, xsTriangle)
SX_DEFINE_ENUM(TCoreStyle, xfBold, xfItalic, xfUnderline, xfStrikeOut)
SX_DEFINE_INTEGER_TYPE(TCoreColor, {{"xcRed", xcRed}, {"xcBtnFace", xcBtnFace}})

std::vector<std::string>& CoreTestLog() {
  // Created on the first call and then kept for the whole process, so entries pile up across
  // tests; clear it before comparing its content.
  static std::vector<std::string> log;
  return log;
}

SX_IMPLEMENT_CLASS(TCoreFont) {
  c.Property("Color", &TCoreFont::Color, &TCoreFont::Color).Default(xcRed);
  c.Property("Height", &TCoreFont::Height, &TCoreFont::SetHeight);
  c.Property("Name", &TCoreFont::FontName, &TCoreFont::FontName);
  c.Property("Style", &TCoreFont::Style, &TCoreFont::Style);
}

void TCoreFont::Assign(TPersistent* Source) {
  // The cast gives null for a null Source as well as for another class, and both cases go on to
  // the base class.
  if (auto* f = dynamic_cast<TCoreFont*>(Source)) {
    FHeight = f->FHeight;
    FontName = f->FontName;
    Style = f->Style;
    Color = f->Color;
    return;
  }
  TPersistent::Assign(Source);
}

SX_IMPLEMENT_CLASS(TCoreWidget) {
  c.Property("Left", &TCoreWidget::Left, &TCoreWidget::Left);
  // The defaults repeat the initial values in the class, here 100. Keep both equal: a value left
  // out because it equals the default has to be there already in a newly made widget.
  c.Property("Width", &TCoreWidget::Width, &TCoreWidget::Width).Default(100);
  c.Property("Visible", &TCoreWidget::Visible, &TCoreWidget::Visible).Default(true);
  c.Property("Enabled", &TCoreWidget::Enabled, &TCoreWidget::Enabled);
  c.Property("Shape", &TCoreWidget::Shape, &TCoreWidget::Shape).Default(xsCircle);
  c.Property("Options", &TCoreWidget::Options, &TCoreWidget::Options).Default(TCoreStyles{});
  c.Property("Caption", &TCoreWidget::Caption, &TCoreWidget::Caption);
  c.Property("Color", &TCoreWidget::Color, &TCoreWidget::Color).Default(xcBtnFace);
  c.Property("Big", &TCoreWidget::Big, &TCoreWidget::Big).Default(0);
  // SetFont copies through Assign, so the widget keeps its own font object and the caller keeps
  // the one passed in.
  c.Property("Font", &TCoreWidget::Font, &TCoreWidget::SetFont);
  c.Property("Buddy", &TCoreWidget::Buddy, &TCoreWidget::Buddy);
  c.Property("OnClick", &TCoreWidget::OnClick, &TCoreWidget::OnClick);
  c.Property("OnChange", &TCoreWidget::OnChange, &TCoreWidget::SetOnChange);
  c.Property("OnAfter", &TCoreWidget::OnAfter);
  c.Method<&TCoreWidget::WidgetClick>("WidgetClick");
  c.Method<&TCoreWidget::WidgetChange>("WidgetChange");
}

TCoreWidget::~TCoreWidget() { CoreTestLog().push_back("destroy " + Name()); }

void TCoreWidget::WidgetClick(TObject* /*Sender*/) { CoreTestLog().push_back("WidgetClick " + Name()); }
void TCoreWidget::WidgetChange(TObject* /*Sender*/, int Value) {
  CoreTestLog().push_back("WidgetChange " + Name() + " " + std::to_string(Value));
}

void TCoreWidget::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
  CoreTestLog().push_back("loaded " + Name());
}

void TCoreWidget::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The pointer is recorded as given and may outlive its component, so compare it later but do not
  // follow it.
  Notifications.emplace_back(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == FParentComponent) FParentComponent = nullptr;
    if (AComponent == Buddy) Buddy = nullptr;
  }
}

// Every component of Root placed on this one, whatever its class; as the root, also
// those placed on nothing (a child form), as TCoreForm does.
void TCoreWidget::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  if (!Root) return;
  for (int i = 0; i < Root->ComponentCount(); ++i) {
    TComponent* c = Root->Components(i);
    // With Button1 owned by the form but placed on Panel1, Panel1 passes Button1 to Proc and the
    // form passes only Panel1.
    if (c != this && (c->GetParentComponent() == this || (Root == this && !c->GetParentComponent()))) Proc(c);
  }
}

void TCoreWidget::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Items",
      [this](TStream* s) {
        // The size comes from the stream, so old content never survives a read, even when the new
        // data is shorter.
        Items.resize(static_cast<std::size_t>(s->Size()));
        if (!Items.empty()) s->ReadBuffer(Items.data(), static_cast<Int64>(Items.size()));
      },
      [this](TStream* s) { s->WriteBuffer(Items.data(), static_cast<Int64>(Items.size())); }, !Items.empty());
  Filer->DefineProperty(
      "Lines",
      [this](TReader* r) {
        // Without this a second read would append to the lines already there.
        Lines.clear();
        r->ReadListBegin();
        while (!r->EndOfList()) Lines.push_back(r->ReadString());
        r->ReadListEnd();
      },
      [this](TWriter* w) {
        w->WriteListBegin();
        for (const String& l : Lines) w->WriteString(l);
        w->WriteListEnd();
      },
      !Lines.empty());
}

SX_IMPLEMENT_CLASS(TCoreWidgetEx) {
  c.Property("alpha", &TCoreWidgetEx::alpha, &TCoreWidgetEx::alpha);
  c.Property("Zeta", &TCoreWidgetEx::Zeta, &TCoreWidgetEx::Zeta);
  // Same member as in the base class, but never written for this class.
  c.Property("Caption", &TCoreWidgetEx::Caption, &TCoreWidgetEx::Caption).Stored(false);
  c.Property("beta", &TCoreWidgetEx::beta, &TCoreWidgetEx::beta);
  c.Property("onDone", &TCoreWidgetEx::onDone, &TCoreWidgetEx::onDone);
}

SX_IMPLEMENT_CLASS(TCoreOther) { c.Method<&TCoreOther::OtherClick>("OtherClick"); }

void TCoreOther::OtherClick(TObject* /*Sender*/) {}

SX_IMPLEMENT_CLASS(TCoreForm) {
  c.Field("Panel1", &TCoreForm::Panel1);
  c.Field("Button1", &TCoreForm::Button1);
  c.Field("TreeView1", &TCoreForm::TreeView1);
  c.Property("Caption", &TCoreForm::Caption, &TCoreForm::Caption);
  c.Property("OnCreate", &TCoreForm::OnCreate, &TCoreForm::OnCreate);
  c.Method<&TCoreForm::FormCreate>("FormCreate");
  c.Method<&TCoreForm::Button1Click>("Button1Click");
}

TCoreForm::~TCoreForm() { CoreTestLog().push_back("destroy form " + Name()); }

void TCoreForm::FormCreate(TObject* /*Sender*/) { CoreTestLog().push_back("FormCreate"); }
void TCoreForm::Button1Click(TObject* /*Sender*/) { CoreTestLog().push_back("Button1Click"); }

void TCoreForm::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
  CoreTestLog().push_back("loaded " + Name());
}

void TCoreForm::GetChildren(const TGetChildProc& Proc, TComponent* /*Root*/) {
  // Goes through its own components whatever Root is, so those placed on nothing count as placed
  // on the form.
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->GetParentComponent() || c->GetParentComponent() == this) Proc(c);
  }
}

SX_IMPLEMENT_CLASS(TCoreResForm) {}

void TCoreResForm::AfterConstruction() {
  // Runs after all constructors, when the object already has its final class. TCoreForm marks
  // where the search for resources stops, and false means that none was found.
  if (!InitInheritedComponent(this, ClassOf<TCoreForm>())) throw EResNotFound("Resource TCORERESFORM not found");
}

SX_IMPLEMENT_CLASS(TCoreHandlerBase) { c.Message<&TCoreHandlerBase::WMUser1>(WM_USER + 1); }

void TCoreHandlerBase::DefaultHandler(TMessage& Message) {
  Trace.push_back("default");
  Message.Result = -1;
}

void TCoreHandlerBase::WMUser1(TMessage& Message) {
  Trace.push_back("base");
  if (BasePassesOn) Inherited(Message);
}

SX_IMPLEMENT_CLASS(TCoreHandler) {
  c.Message<&TCoreHandler::WMUser1>(WM_USER + 1);
  c.Message<&TCoreHandler::WMUser2>(WM_USER + 2);
}

void TCoreHandler::WMUser1(TMessage& Message) {
  Trace.push_back("derived");
  Message.Result = 7;
  // Comes after the result is set: if BasePassesOn is true the message can go on to
  // DefaultHandler, which replaces 7 with -1; otherwise 7 stays.
  Inherited(Message);
}

void TCoreHandler::WMUser2(TMessage& /*Message*/) { Trace.push_back("derived2"); }

void CoreTextToBinary(const String& Text, TMemoryStream& Out) {
  TMemoryStream in;
  in.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  // Writing left the position at the end, and the conversion reads from the current one.
  in.SetPosition(0);
  Out.Clear();
  ObjectTextToBinary(&in, &Out);
  Out.SetPosition(0);
}

String CoreBinaryToText(TStream& In) {
  TMemoryStream out;
  In.SetPosition(0);
  ObjectBinaryToText(&In, &out);
  // The buffer has no closing zero, so the size is given, and the text is copied before the local
  // stream goes.
  return String(static_cast<const char*>(static_cast<const TCustomMemoryStream&>(out).Memory()),
                static_cast<std::size_t>(out.Size()));
}
