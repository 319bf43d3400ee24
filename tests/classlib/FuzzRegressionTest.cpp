/*
 * Feeds component streams, assembled byte by byte, into fresh forms to keep past fuzzing finds
 * from coming back. One test writes each form out and reads that result again, expecting the same
 * bytes the second time; the other shows a huge form and bounds its back buffer. The fixture puts
 * the headless platform in use before a form exists and afterwards destroys what Application still
 * owns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "classlib/controls/Application.h"
#include "classlib/controls/Button.h"
#include "classlib/controls/Form.h"
#include "classlib/classes/MemoryStream.h"
#include "classlib/controls/Panel.h"
#include "classlib/treeview/TreeView.h"
#include "platform/Headless.h"
#include "platform/Testing.h"

namespace hl = platform::headless;

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a stream from pieces: text is copied as it is, {n} is the byte n.
struct Piece {
  // Stops at the first NUL, so a zero byte has to be given as the number 0, which picks the int
  // constructor as the exact match.
  Piece(const char* Text) : Data(Text, Text + std::char_traits<char>::length(Text)) {}
  Piece(int Byte) : Data{static_cast<unsigned char>(Byte)} {}
  Bytes Data;
};

Bytes StreamOf(std::initializer_list<Piece> Pieces) {
  Bytes out;
  for (const Piece& p : Pieces) out.insert(out.end(), p.Data.begin(), p.Data.end());
  return out;
}

Bytes ReadIntoNewFormAndWrite(const Bytes& Data) {
  TForm* form = Construct<TForm>(Application);
  TMemoryStream in;
  in.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  // Writing left the position at the end; the read has to start at the signature.
  in.SetPosition(0);
  in.ReadComponent(form);
  TMemoryStream out;
  out.WriteComponent(form);
  form->Free();
  const unsigned char* p = out.Memory();
  return Bytes(p, p + out.Size());
}

struct FormCase {
  const char* Label;
  Bytes Data;
};

// Streams that read into a form; what the form then writes must read back to the same.
std::vector<FormCase> FormCases() {
  return {
      {"form colour equal to the default of other controls",
       StreamOf({"TPF0", 5, "TForm", 5, "Form1", 5, "Color", 7, 8, "clWindow", 0, 0})},
      {"a client width that reaches past the int range from its left edge",
       StreamOf({"TPF0", 5, "TForm", 5, "Form1", 4, "Left", 3, 0xA5, 0x01, 11, "ClientWidth", 4, 0xFF, 0xFF, 0xFF, 0x7F,
                 0, 0})},
      {"a width the window cannot take",
       StreamOf({"TPF0", 5, "TForm", 5, "Form1", 4, "Left", 2, 0xFB, 5, "Width", 4, 0xFB, 0xFF, 0xFF, 0x3B, 0, 0})},
  };
}

class FuzzRegressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hl::Use();
    RegisterClasses({ClassOf<TPanel>(), ClassOf<TButton>(), ClassOf<TTreeView>()});
  }
  void TearDown() override { Application->DestroyComponents(); }
};

TEST_F(FuzzRegressionTest, WhatAFormReadsItWritesBackUnchanged) {
  for (const FormCase& c : FormCases()) {
    SCOPED_TRACE(c.Label);
    const Bytes first = ReadIntoNewFormAndWrite(c.Data);
    // The first output, not the input, is the measure: reading may adjust a value, but a second
    // pass must change nothing more.
    const Bytes second = ReadIntoNewFormAndWrite(first);
    EXPECT_EQ(String(first.begin(), first.end()), String(second.begin(), second.end()));
  }
}

// The form fuzz target ran out of memory on this: a back buffer of 17930 x 26883 pixels.
TEST_F(FuzzRegressionTest, AFormFarLargerThanTheScreenCostsNoMoreMemoryThanTheScreen) {
  // The sizes are stored low byte first: 0x0A, 0x46 is 0x460A, or 17930.
  const Bytes data = StreamOf(
      {"TPF0", 5, "TForm", 5, "Form1", 11, "ClientWidth", 3, 0x0A, 0x46, 12, "ClientHeight", 3, 0x03, 0x69, 0, 0});
  TForm* form = Construct<TForm>(Application);
  TMemoryStream in;
  in.WriteBuffer(data.data(), static_cast<Int64>(data.size()));
  in.SetPosition(0);
  in.ReadComponent(form);
  form->Show();
  hl::Pump();
  EXPECT_EQ(form->ClientWidth(), 17930);
  EXPECT_EQ(form->ClientHeight(), 26883);
  // The bound is 5,242,880 bytes; at four bytes a pixel the whole client area would take about 1.9
  // GB.
  EXPECT_LE(platform::testing::BackBufferBytes(form->Handle()), 1280u * 1024u * 4u);
}

}  // namespace
