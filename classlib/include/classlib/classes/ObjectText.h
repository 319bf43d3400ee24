#pragma once
// Conversion between the text form of a component stream and the binary stream
// (Filer.h).  A pure syntax conversion: no class needs to exist.
//
//   object Form1: TForm1
//     Caption = 'It''s' + #13#10 + 'done'      strings: '' escapes ', #n is code point n
//     Left = 421                               integers (also $1F hexadecimal)
//     Font.Height = -11                        dotted names reach nested objects
//     BorderIcons = [biSystemMenu, biMaximize] sets
//     Visible = False                          identifiers (True/False written as such)
//     OnCreate = FormCreate
//     Items.Data = { 0A0B0C }                  binary data
//     Lines.Strings = ( 'a' 'b' )              lists
//     object Button1: TButton
//     end
//   end
//
// Bad text raises EParserError "line L, column C: ..." (1-based).

#include <cstdint>
#include <vector>

#include "classlib/classes/Stream.h"

// Where each object and property of the text begins in the binary stream: the offset in
// Output and the text's line (1-based), in stream order.
struct TTextLine {
  Int64 Offset;
  std::int64_t Line;
};

void ObjectTextToBinary(TStream* Input, TStream* Output, std::vector<TTextLine>* Lines = nullptr);
// Raises EReadError (with the offset) on a malformed binary stream.
void ObjectBinaryToText(TStream* Input, TStream* Output);
