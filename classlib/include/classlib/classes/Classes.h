#pragma once
// The component class library core in one include.
//
// How a class declares its published surface: SX_DECLARE_CLASS in the body, and in the
// source one SX_IMPLEMENT_CLASS block listing properties, published component fields,
// published methods and message handlers from member pointers.
//
//   // Widget.h
//   enum TShape { shRound, shSquare };
//   SX_DECLARE_ENUM(TShape)
//
//   class TWidget : public TComponent {
//     SX_DECLARE_CLASS(TWidget, TComponent)
//    public:
//     explicit TWidget(TComponent* AOwner) : TComponent(AOwner) {}
//     int Size() const { return FSize; }
//     void SetSize(int Value) { FSize = Value; }
//     TShape Shape() const { return FShape; }
//     void SetShape(TShape Value);
//     TNotifyEvent OnClick;                     // an event: a field (or getter/setter)
//    private:
//     void WMSize(TMessage& Message);           // a message handler
//     int FSize = 10;
//     TShape FShape = shRound;
//   };
//
//   // Widget.cpp
//   SX_DEFINE_ENUM(TShape, shRound, shSquare)
//   SX_IMPLEMENT_CLASS(TWidget) {
//     c.Property("Size", &TWidget::Size, &TWidget::SetSize).Default(10);
//     c.Property("Shape", &TWidget::Shape, &TWidget::SetShape).Default(shRound);
//     c.Property("OnClick", &TWidget::OnClick, &TWidget::OnClick);
//     c.Message<&TWidget::WMSize>(WM_SIZE);
//   }
//   void TWidget::WMSize(TMessage& Message) { ...; Inherited(Message); }  // pass it on
//
//   // A form-like class: published component fields and methods.
//   SX_IMPLEMENT_CLASS(TForm1) {
//     c.Field("Button1", &TForm1::Button1);     // TButton* Button1 = nullptr;
//     c.Method<&TForm1::FormCreate>("FormCreate");
//   }
//
// Property rules: Property(Name, Getter) is read-only; Property(Name, Getter, Setter)
// reads and writes.  Getter is a data member or a const/non-const member function
// returning the value; Setter a data member or a member function taking it.  Value
// types: integers, bool, declared enumerations and named integer types, TSet<E>,
// String, pointers to TObject classes (nested objects such as a Font, or component
// references) and TEvent<...>.  Ordinal properties without Default(...) are always
// stored; strings are stored when not empty; objects when not null; events when
// assigned to a published method of the root being written.  Stored(false) or
// Stored(&T::IsXStored) overrides.
//
// Component classes are constructed `T(TComponent* AOwner)`; that constructor is the
// virtual constructor of ClassOf<T>(), which then calls AfterConstruction
// (as Construct<T>(AOwner) does).  During the constructors the object is not yet of its
// final class (ClassType(), virtual calls), so reading a form resource, which binds the
// most derived class's fields and methods, belongs in AfterConstruction.  Register classes that a stream may
// create by name with RegisterClass(ClassOf<T>()) unless a published field of the root
// already names the class.

#include "classlib/rtl/ClassBuilder.h"
#include "classlib/classes/Component.h"
#include "classlib/classes/CustomMemoryStream.h"
#include "classlib/rtl/Exception.h"
#include "classlib/classes/Filer.h"
#include "classlib/rtl/Format.h"
#include "classlib/classes/MemoryStream.h"
#include "classlib/rtl/Message.h"
#include "classlib/rtl/Method.h"
#include "classlib/rtl/Object.h"
#include "classlib/classes/Persistent.h"
#include "classlib/classes/Reader.h"
#include "classlib/classes/ResourceStream.h"
#include "classlib/rtl/Set.h"
#include "classlib/classes/Stream.h"
#include "classlib/rtl/TypInfo.h"
#include "classlib/rtl/TypeDescriptors.h"
#include "classlib/classes/Writer.h"
