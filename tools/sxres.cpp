// sxres: converts component streams between their text form and the binary form.
//   sxres text2bin IN.form OUT.bin
//   sxres bin2text IN.bin OUT.form
//   sxres check IN.form CATALOG
// The check tests a form against the classes of a program, as the program describes them
// when run with SX_CLASS_CATALOG=CATALOG (classlib/classes/ClassCatalog.h): each problem
// is one line "IN.form:LINE: what", and exit code 1.
// "-" stands for standard input or output.  An input larger than 256 MiB is refused
// before it is read; the conversion then needs some five times the input's size.  Every
// failure is one line on stderr naming the file, and exit code 1; a failed conversion
// leaves no output file behind.  An output that is a symbolic link to a file, or a
// read-only file, is refused rather than replaced.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "FormCheck.h"
#include "classlib/classes/MemoryStream.h"
#include "classlib/classes/ObjectText.h"
#include "classlib/rtl/Format.h"

namespace {

constexpr Int64 kMaxInput = Int64{256} << 20;

// How messages name a file; "-" is the standard stream Standard.
String Shown(const String& Path, const char* Standard) { return Path == "-" ? String(Standard) : Path; }

int Usage() {
  std::fputs(
      "usage: sxres text2bin IN OUT | sxres bin2text IN OUT   (\"-\" for stdin/stdout)\n"
      "       sxres check IN.form CATALOG\n",
      stderr);
  return 2;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

[[noreturn]] void FailWithErrno(const char* What, int Error = errno) {
  throw EStreamError(String(What) + ": " + std::strerror(Error));
}

void Load(const String& Path, TMemoryStream& Stream) {
  std::FILE* f = Path == "-" ? stdin : std::fopen(Path.c_str(), "rb");
  if (!f) FailWithErrno("cannot open");
  struct Closer {
    std::FILE* F;
    ~Closer() {
      if (F != stdin) std::fclose(F);
    }
  } closer{f};
  struct stat info {};
  if (fstat(fileno(f), &info) == 0 && S_ISREG(info.st_mode)) {
    if (info.st_size > kMaxInput)
      throw EStreamError(Format("is %d bytes, more than the limit of %d bytes",
                                {static_cast<long long>(info.st_size), static_cast<long long>(kMaxInput)}));
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    if (Stream.Size() + static_cast<Int64>(n) > kMaxInput)
      throw EStreamError(Format("holds more than the limit of %d bytes", {static_cast<long long>(kMaxInput)}));
    Stream.WriteBuffer(buffer, static_cast<Int64>(n));
  }
  if (std::ferror(f)) FailWithErrno("cannot read");
  Stream.SetPosition(0);
}

// A regular file (or a new one) is written under a temporary name and renamed over
// the target once complete, so that a failure leaves the target as it was; anything
// else (a device, a pipe) is written in place.
void Save(const String& Path, TMemoryStream& Stream) {
  const auto* data = static_cast<const char*>(static_cast<const TCustomMemoryStream&>(Stream).Memory());
  const auto size = static_cast<std::size_t>(Stream.Size());
  const bool toStdout = Path == "-";
  struct stat info {};
  const bool regular = !toStdout && (stat(Path.c_str(), &info) != 0 ? errno == ENOENT : S_ISREG(info.st_mode));
  if (regular) {
    // Renaming over a link would put a file where the link was, and over a read-only
    // file would take it over (root may write anything); both are left to the person.
    struct stat link {};
    if (lstat(Path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      throw EStreamError("is a symbolic link; not replaced (name the file it points to)");
    if (info.st_mode && ((info.st_mode & 0222) == 0 || access(Path.c_str(), W_OK) != 0))
      throw EStreamError("is read-only; not replaced");
  }
  String target = Path;
  std::FILE* f = stdout;
  if (regular) {
    target = Path + ".XXXXXX";
    const int fd = mkstemp(target.data());
    if (fd < 0) FailWithErrno("cannot create");
    f = fdopen(fd, "wb");
    if (!f) {
      close(fd);
      std::remove(target.c_str());
      FailWithErrno("cannot create");
    }
  } else if (!toStdout) {
    f = std::fopen(Path.c_str(), "wb");
    if (!f) FailWithErrno("cannot open");
  }
  // The first failure's cause is the one reported.
  bool failed = std::fwrite(data, 1, size, f) != size;
  int error = failed ? errno : 0;
  if (!(toStdout ? std::fflush(f) == 0 : std::fclose(f) == 0) && !failed) {
    failed = true;
    error = errno;
  }
  if (regular && !failed) {
    if (info.st_mode) chmod(target.c_str(), info.st_mode & 07777);
    else chmod(target.c_str(), 0666 & ~CurrentUmask());
    if (std::rename(target.c_str(), Path.c_str()) != 0) {
      failed = true;
      error = errno;
    }
  }
  if (failed) {
    if (regular) std::remove(target.c_str());
    FailWithErrno("cannot write", error);
  }
}

void Report(const String& File, const String& Message) {
  const String line = "sxres: " + PrintableText(File) + ": " + PrintableText(Message) + "\n";
  std::fputs(line.c_str(), stderr);
}

String Text(TMemoryStream& Stream) {
  return {static_cast<const char*>(static_cast<const TCustomMemoryStream&>(Stream).Memory()),
          static_cast<std::size_t>(Stream.Size())};
}

int Check(const String& Form, const String& Catalog) {
  String current = Shown(Catalog, "<stdin>");
  try {
    TMemoryStream catalog;
    Load(Catalog, catalog);
    const TFormCheck check(Text(catalog));
    current = Shown(Form, "<stdin>");
    TMemoryStream form;
    Load(Form, form);
    const std::vector<TFormCheck::TProblem> problems = check.Check(Text(form));
    for (const TFormCheck::TProblem& p : problems) Report(Format("%s:%d", {current, p.Line}), p.What);
    return problems.empty() ? 0 : 1;
  } catch (const Exception& e) {
    Report(current, e.Message());
  } catch (const std::bad_alloc&) {
    Report(current, "out of memory");
  } catch (const std::exception& e) {
    Report(current, e.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Usage();
  const String mode = argv[1];
  if (mode == "check") return Check(argv[2], argv[3]);
  if (mode != "text2bin" && mode != "bin2text") return Usage();
  const String in = argv[2];
  const String out = argv[3];
  // The file each failure concerns: the input until it is read and converted, then the output.
  String current = Shown(in, "<stdin>");
  try {
    TMemoryStream output;
    {
      TMemoryStream input;
      Load(in, input);
      if (mode == "text2bin") ObjectTextToBinary(&input, &output);
      else ObjectBinaryToText(&input, &output);
    }
    current = Shown(out, "<stdout>");
    Save(out, output);
  } catch (const Exception& e) {
    Report(current, e.Message());
    return 1;
  } catch (const std::bad_alloc&) {
    Report(current, "out of memory");
    return 1;
  } catch (const std::exception& e) {
    Report(current, e.what());
    return 1;
  }
  return 0;
}
