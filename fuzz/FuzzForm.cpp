/*
 * Registers the form's members under the names a form resource uses, with empty handlers so that
 * bound events have no effect.
 */
#include "fuzz/FuzzForm.h"

#include "classlib/rtl/ClassBuilder.h"

SX_IMPLEMENT_CLASS(TFuzzForm) {
  c.Field("Panel1", &TFuzzForm::Panel1);
  c.Field("Button1", &TFuzzForm::Button1);
  c.Field("TreeView1", &TFuzzForm::TreeView1);
  c.Method<&TFuzzForm::FormCreate>("FormCreate");
  c.Method<&TFuzzForm::Button1Click>("Button1Click");
}

void TFuzzForm::FormCreate(TObject* /*Sender*/) {}
void TFuzzForm::Button1Click(TObject* /*Sender*/) {}
