#pragma once
// A component stream as TWriter writes what it holds: every integer in its smallest
// form, nothing after the root's end.  Two streams that read the same compare equal
// this way; any other difference is one a reader sees.

#include "classlib/classes/Reader.h"
#include "classlib/classes/Writer.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

class TCanonicalStream {
 public:
  // Raises EReadError for a malformed stream.
  static Bytes Of(const Bytes& Binary) {
    TMemoryStream in;
    Load(in, Binary);
    TMemoryStream out;
    {
      TReader reader(&in);
      TWriter writer(&out);
      reader.ReadSignature();
      writer.WriteSignature();
      CopyComponent(reader, writer, 0);
    }
    return Contents(out);
  }

 private:
  static void CopyComponent(TReader& R, TWriter& W, int Depth) {
    if (Depth >= kMaxNesting) R.Error("Components nested too deeply");
    W.WriteStr(R.ReadStr());
    W.WriteStr(R.ReadStr());
    while (!R.EndOfList()) {
      W.WriteStr(R.ReadStr());
      CopyValue(R, W, 0);
    }
    R.ReadListEnd();
    W.WriteListEnd();
    while (!R.EndOfList()) CopyComponent(R, W, Depth + 1);
    R.ReadListEnd();
    W.WriteListEnd();
  }

  static void CopyValue(TReader& R, TWriter& W, int Depth) {
    if (Depth >= kMaxNesting) R.Error("Lists nested too deeply");
    switch (R.NextValue()) {
      case vaList:
        R.ReadListBegin();
        W.WriteListBegin();
        while (!R.EndOfList()) CopyValue(R, W, Depth + 1);
        R.ReadListEnd();
        W.WriteListEnd();
        return;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64: W.WriteInteger(R.ReadInteger()); return;
      case vaString: W.WriteString(R.ReadString()); return;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil: W.WriteIdent(R.ReadIdent()); return;
      case vaSet:
        R.ReadValue();
        W.WriteValue(vaSet);
        for (;;) {
          const String element = R.ReadStr();
          W.WriteStr(element);
          if (element.empty()) return;
        }
      case vaBinary: {
        R.ReadValue();
        const Int64 n = R.ReadLength(kMaxBinaryLength);
        Bytes data(static_cast<std::size_t>(n));
        if (n) R.Stream()->ReadBuffer(data.data(), n);
        W.WriteBinary(data.data(), data.size());
        return;
      }
      case vaNull: R.Error("Value expected, found the end of a list");
    }
  }
};

}  // namespace fuzz
