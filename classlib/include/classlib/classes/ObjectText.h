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

#include "classlib/classes/Stream.h"

void ObjectTextToBinary(TStream* Input, TStream* Output);
// Raises EReadError (with the offset) on a malformed binary stream.
void ObjectBinaryToText(TStream* Input, TStream* Output);
