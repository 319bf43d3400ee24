#pragma once
// TStream: a sequence of bytes with a position; reads and writes components.

#include "classlib/rtl/Object.h"

class TComponent;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  SX_DECLARE_CLASS(TStream, TObject)
 public:
  // Read and Write return the number of bytes moved, which may be fewer than Count.
  virtual Int64 Read(void* Buffer, Int64 Count) = 0;
  virtual Int64 Write(const void* Buffer, Int64 Count) = 0;
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;  // returns the new position

  Int64 Position() { return Seek(0, soCurrent); }
  void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
  virtual Int64 Size();
  virtual void SetSize(Int64 NewSize);  // EStreamError unless the stream supports it

  // All or nothing: EReadError "Stream read error" / EWriteError on a short transfer.
  void ReadBuffer(void* Buffer, Int64 Count);
  void WriteBuffer(const void* Buffer, Int64 Count);
  // Copies Count bytes from Source (Count 0: all of Source, from its start).
  Int64 CopyFrom(TStream* Source, Int64 Count);

  // Writes Instance as the root of a component stream at the position (see Filer.h).
  void WriteComponent(TComponent* Instance);
  // Reads a component stream into Instance (or, if null, a new component of the streamed
  // class); see TReader::ReadRootComponent.
  TComponent* ReadComponent(TComponent* Instance);
};
