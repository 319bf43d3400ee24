// Any bytes through the conversions between the text form and the binary stream.
//
// Input beginning with the stream signature is binary: converting it to text either
// fails with an Exception or gives text that converts back to the same stream (up to
// the size an integer is stored in).  Any other input is text: what it converts to
// converts to text and back to the very same bytes.

#include <cstring>

#include "classlib/classes/Filer.h"
#include "fuzz/CanonicalStream.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const fuzz::Bytes input(Data, Data + Size);
  fuzz::Bytes binary;
  if (Size >= 4 && std::memcmp(Data, kFilerSignature, 4) == 0) {
    fuzz::Bytes text;
    try {
      text = fuzz::BinaryToText(input);
    } catch (const Exception& e) {
      fuzz::Refused(e);
      return 0;
    }
    try {
      binary = fuzz::TextToBinary(text);
    } catch (const Exception& e) {
      fuzz::Broken("text written from a binary stream does not parse", e.Message() + "\n" + fuzz::AsText(text));
    }
    fuzz::Bytes canonical;
    try {
      canonical = fuzz::TCanonicalStream::Of(input);
    } catch (const Exception& e) {
      fuzz::Broken("a stream that converts to text does not read", e.Message());
    }
    fuzz::Require(binary == canonical, "binary to text and back changes the stream",
                  fuzz::BinaryToTextOrHex(canonical) + "\n--- then ---\n" + fuzz::BinaryToTextOrHex(binary));
  } else {
    try {
      binary = fuzz::TextToBinary(input);
    } catch (const Exception& e) {
      fuzz::Refused(e);
      return 0;
    }
  }
  fuzz::Bytes text;
  try {
    text = fuzz::BinaryToText(binary);
  } catch (const Exception& e) {
    fuzz::Broken("converted text does not convert back", e.Message());
  }
  fuzz::Bytes again;
  try {
    again = fuzz::TextToBinary(text);
  } catch (const Exception& e) {
    fuzz::Broken("text written from a stream does not parse", e.Message() + "\n" + fuzz::AsText(text));
  }
  fuzz::Require(again == binary, "text and back changes the stream",
                fuzz::AsText(text) + "\n--- then ---\n" + fuzz::BinaryToTextOrHex(again));
  return 0;
}
