/*
 * Runs the life of a program: one application object makes the forms, runs the message loop and
 * shows escaped exceptions. CreateFormInstance parks the caller's Assign in FAssignCreating;
 * FormCreating takes it from there while the form is still being created, so the caller's variable
 * is set before creation ends, and the first such form becomes the main form. When
 * SX_CLASS_CATALOG names a file, form classes are just collected and Run writes their description
 * instead of showing a form.
 */
#include "classlib/controls/Application.h"

#include <cstdio>

#include <unistd.h>

#include <array>
#include <exception>
#include <new>
#include <utility>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "classlib/classes/ClassCatalog.h"
#include "classlib/rtl/ClassBuilder.h"
#include "classlib/rtl/Format.h"
#include "platform/TextConv.h"
#include "platform/WinUser.h"

SX_IMPLEMENT_CLASS(TApplication) {}

TApplication* Application = nullptr;

namespace {

constexpr const char* kOutOfMemory = "Out of memory: the last operation was abandoned";

// Called in a handler of a std::exception: gives Use that exception as one of the family,
// an allocation failure as EOutOfMemory.
void AsFamilyException(const std::function<void(const Exception&)>& Use) {
  try {
    throw;
  } catch (const Exception& e) {
    Use(e);
  } catch (const std::bad_alloc&) {
    Use(EOutOfMemory(kOutOfMemory));
  } catch (const std::exception& e) {
    Use(Exception(e.what()));
  }
}

// The application object exists from static initialisation to exit.  Forms still alive
// at exit are left alone: the window system may be gone by then.
struct TApplicationInstance {
  TApplicationInstance() { Application = new TApplication(nullptr); }
  ~TApplicationInstance() {
    if (Application && Application->ComponentCount() == 0) FreeAndNil(Application);
  }
  TApplicationInstance(const TApplicationInstance&) = delete;
  TApplicationInstance& operator=(const TApplicationInstance&) = delete;
};
const TApplicationInstance gApplicationInstance;

const char* CatalogFile() {
  const char* path = std::getenv("SX_CLASS_CATALOG");
  return path && *path ? path : nullptr;
}

void WriteCatalog(const char* Path, const String& Text) {
  std::FILE* f = std::fopen(Path, "wb");
  bool written = f && std::fwrite(Text.data(), 1, Text.size(), f) == Text.size();
  // errno is saved before fclose can change it. A failing fclose counts as a failed write too,
  // since buffered data may reach the file only there.
  int error = written ? 0 : errno;
  if (f && std::fclose(f) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    std::fprintf(stderr, "SX_CLASS_CATALOG: cannot write the class catalog to %s: %s\n", Path, std::strerror(error));
    std::exit(1);
  }
}

}  // namespace

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() = default;

// Keeps FMainForm from pointing at a destroyed form; Run and ShowException test it for null.
void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

// ---- forms ----------------------------------------------------------------------------------

void TApplication::CreateFormInstance(TClass InstanceClass, const std::function<void(TCustomForm*)>& Assign) {
  const TComponentClass formClass(InstanceClass);
  if (!formClass->InheritsFrom(ClassOf<TCustomForm>()))
    throw EInvalidCast("CreateForm needs a form class, not " + formClass->ClassName());
  if (CatalogFile()) {
    FCatalogRoots.push_back(InstanceClass);
    Assign(nullptr);
    return;
  }
  FAssignCreating = Assign;
  try {
    formClass.Create(this);
  } catch (const std::exception&) {
    FAssignCreating = nullptr;
    // The variable may already hold the form whose creation has just failed, so it is set back to
    // null. StartupFailed ends the process, so the error does not go on to the caller.
    Assign(nullptr);
    AsFamilyException([this](const Exception& e) { StartupFailed(e.ClassName(), e.Message()); });
  }
  FAssignCreating = nullptr;
}

void TApplication::FormCreating(TCustomForm* Form) {
  if (!FAssignCreating) return;
  // Taken out and cleared before the call, so a form created from inside this one's construction
  // finds nothing waiting and leaves the outer form's variable alone.
  const std::function<void(TCustomForm*)> assign = std::move(FAssignCreating);
  FAssignCreating = nullptr;
  assign(Form);
  if (!FMainForm) {
    FMainForm = Form;
    FTerminated = false;
  }
}

// The forms go first, and stderr gets the text before the box, which waits for a user. The process
// ends with status 1.
void TApplication::StartupFailed(const String& ClassName, const String& Message) {
  DestroyComponents();
  const String text = String("Exception ") + ClassName + " in module " + ExeName() + ": " + ExceptionBoxText(Message);
  // Also where a run nobody watches keeps it.
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, platform::Utf8ToWide(text).c_str(), platform::Utf8ToWide(Title()).c_str(), MB_OK | MB_ICONSTOP);
  std::exit(1);
}

// ---- message loop -------------------------------------------------------------------------

void TApplication::Run() {
  if (const char* path = CatalogFile()) {
    WriteCatalog(path, TClassCatalog::Describe(FCatalogRoots));
    return;
  }
  if (FMainForm) {
    FMainForm->Show();
    MSG msg;
    // Whatever escapes the window system's own work (painting, presenting, input) is
    // shown like an exception of a handler, and the loop goes on.  The error box runs a
    // loop of its own: what escapes there is shown next, not thrown on.
    std::exception_ptr pending;
    while (!FTerminated) {
      try {
        if (pending) {
          try {
            // pending is emptied before the rethrow, so an exception is shown once. One that
            // escapes the error box lands in the outer catch and becomes the next pending, which
            // works because the box is shown inside the outer try.
            std::rethrow_exception(std::exchange(pending, nullptr));
          } catch (...) {
            HandleException(this);
          }
          continue;
        }
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; both end the loop.
        if (got <= 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      } catch (...) {
        pending = std::current_exception();
      }
    }
  }
  DestroyComponents();
}

// The flag stops the loop after the current message, and the quit message wakes a GetMessageW that
// is waiting.
void TApplication::Terminate() {
  FTerminated = true;
  PostQuitMessage(0);
}

// ---- identity -------------------------------------------------------------------------------

String TApplication::ExeName() {
  std::array<char, 4096> buffer{};
  // readlink adds no terminating zero, so the string is built from the returned length. On failure
  // the name is "program".
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  String path = n > 0 ? String(buffer.data(), static_cast<std::size_t>(n)) : String("program");
  const auto slash = path.find_last_of('/');
  return slash == String::npos ? path : path.substr(slash + 1);
}

// Cuts at the first dot and lowers what follows the first character: "/opt/MyTOOL.v2.exe" becomes
// "Mytool".
String TApplication::TitleFromFileName(const String& Path) {
  const auto slash = Path.find_last_of("/\\");
  String name = slash == String::npos ? Path : Path.substr(slash + 1);
  const auto dot = name.find('.');
  if (dot != String::npos) name.erase(dot);
  if (name.empty()) return name;
  // The first character is a code point, which may take more than one byte.
  const std::wstring wide = platform::Utf8ToWide(name);
  return platform::WideToUtf8(wide.substr(0, 1)) + AnsiLowerCase(platform::WideToUtf8(wide.substr(1)));
}

const String& TApplication::Title() {
  if (!FTitleSet) {
    FTitle = TitleFromFileName(ExeName());
    FTitleSet = true;
  }
  return FTitle;
}

HICON TApplication::Icon() {
  if (!FIconLoaded) {
    FIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    FIconLoaded = true;
  }
  return FIcon;
}

// ---- exceptions -------------------------------------------------------------------------------

String TApplication::ExceptionBoxText(const String& Message) {
  // Adds a full stop when the last byte is above '.' in value: "File not found" gets one, "Stop!"
  // stays. The casts make the last byte of a non-ASCII character, 80 hex or more, count as above.
  if (Message.empty() || static_cast<unsigned char>(Message.back()) <= static_cast<unsigned char>('.')) return Message;
  return Message + ".";
}

void TApplication::HandleException(TObject* /*Sender*/) {
  // Has to be called while an exception is being handled; otherwise there is no current one and
  // nothing happens. EAbort ends silently.
  const std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    std::rethrow_exception(current);
  } catch (const EAbort&) {
  } catch (const std::exception&) {
    AsFamilyException([this](const Exception& e) { ShowException(e); });
  } catch (...) {
    ShowException(Exception("Unknown exception"));
  }
}

void TApplication::ShowException(const Exception& E) {
  HWND owner = GetActiveWindow();
  if (!owner && FMainForm && FMainForm->HandleAllocated()) owner = FMainForm->Handle();
  MessageBoxW(owner, platform::Utf8ToWide(ExceptionBoxText(E.Message())).c_str(), platform::Utf8ToWide(Title()).c_str(),
              MB_OK | MB_ICONSTOP);
}
