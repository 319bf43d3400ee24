// sxres: converts component streams between their text form and the binary form.
//   sxres text2bin IN.txt OUT.bin
//   sxres bin2text IN.bin OUT.txt
// "-" stands for standard input or output.

#include <cstdio>
#include <iostream>
#include <string>

#include "classlib/classes/MemoryStream.h"
#include "classlib/classes/ObjectText.h"

namespace {

int Usage() {
  std::cerr << "usage: sxres text2bin IN OUT | sxres bin2text IN OUT   (\"-\" for stdin/stdout)\n";
  return 2;
}

bool Load(const std::string& Path, TMemoryStream& Stream) {
  std::FILE* f = Path == "-" ? stdin : std::fopen(Path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) Stream.WriteBuffer(buffer, static_cast<Int64>(n));
  const bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  Stream.SetPosition(0);
  return ok;
}

bool Save(const std::string& Path, TMemoryStream& Stream) {
  const auto* data = static_cast<const char*>(static_cast<const TCustomMemoryStream&>(Stream).Memory());
  const auto size = static_cast<std::size_t>(Stream.Size());
  if (Path == "-") {
    std::cout.write(data, static_cast<std::streamsize>(size));
    std::cout.flush();
    return static_cast<bool>(std::cout);
  }
  std::FILE* f = std::fopen(Path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const std::string mode = argv[1];
  if (mode != "text2bin" && mode != "bin2text") return Usage();
  const std::string in = argv[2];
  const std::string out = argv[3];
  TMemoryStream input;
  TMemoryStream output;
  if (!Load(in, input)) {
    std::cerr << "sxres: cannot read " << in << "\n";
    return 1;
  }
  try {
    if (mode == "text2bin")
      ObjectTextToBinary(&input, &output);
    else
      ObjectBinaryToText(&input, &output);
  } catch (const Exception& e) {
    std::cerr << (in == "-" ? std::string("<stdin>") : in) << ": " << e.Message() << "\n";
    return 1;
  }
  if (!Save(out, output)) {
    std::cerr << "sxres: cannot write " << out << "\n";
    return 1;
  }
  return 0;
}
