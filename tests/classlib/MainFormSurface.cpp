/*
 * Publishes three component fields and two empty handlers under their names, so that a form stream
 * can bind to them by name.
 */
#include "tests/classlib/MainFormSurface.h"

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TMainFormSurface) {
  c.Field("Panel1", &TMainFormSurface::Panel1);
  c.Field("Button1", &TMainFormSurface::Button1);
  c.Field("TreeView1", &TMainFormSurface::TreeView1);
  c.Method<&TMainFormSurface::FormCreate>("FormCreate");
  c.Method<&TMainFormSurface::Button1Click>("Button1Click");
}

void TMainFormSurface::FormCreate(TObject* /*Sender*/) {}
void TMainFormSurface::Button1Click(TObject* /*Sender*/) {}
