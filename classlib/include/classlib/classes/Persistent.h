#pragma once
// TPersistent: an object that can be assigned and streamed.

#include "classlib/rtl/Object.h"

class TFiler;

class TPersistent : public TObject {
  SX_DECLARE_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object.  By default asks Source (AssignTo); raises
  // EConvertError "Cannot assign a TX to a TY" when neither side knows how.
  virtual void Assign(TPersistent* Source);
  virtual String GetNamePath() const { return ClassName(); }

 protected:
  virtual void AssignTo(TPersistent* Dest);
  // Registers data streamed besides the published properties (TFiler::DefineProperty).
  virtual void DefineProperties(TFiler* Filer);
  virtual TPersistent* GetOwner() { return nullptr; }

 private:
  friend class TReader;
  friend class TWriter;
  friend class TCatalogWriter;
};
