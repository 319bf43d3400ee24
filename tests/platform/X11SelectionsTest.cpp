// The clipboard and the primary selection on a real X server, against another client on
// a connection of its own, in a thread of its own: it reads what the presenter holds, or
// holds a selection itself and answers (well, badly or never) what the presenter asks.

#include <gtest/gtest.h>

#include "platform/Presenter.h"

// After gtest: Xlib's macros (None, Bool, ...) would otherwise clash with it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Selection;

// The tests look only at selections, so what DispatchEvents reports is dropped here. With empty
// handlers, an answer to the other client can't come from the sink: the presenter has to give it
// itself.
struct NullSink final : platform::EventSink {
  void OnMouse(HWND, const platform::MouseEvent&) override {}
  void OnKey(HWND, const platform::KeyEvent&) override {}
  void OnSurfaceConfigured(HWND, const RECT&) override {}
  void OnCloseRequest(HWND) override {}
  void OnSurfaceLost(HWND) override {}
  void OnFocusChange(HWND, bool) override {}
  void OnExpose(HWND, const RECT&) override {}
  void OnSettingsChanged() override {}
  void OnScaleChanged() override {}
  void OnPreedit(HWND, const std::string&, int) override {}
};

// The other client: a connection and a window of its own.
class Client {
 public:
  // Connects to the display named by DISPLAY. If that fails, display_ stays null and window_ 0;
  // the other methods use display_ unchecked, so they need a connection that opened.
  Client() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // Convert waits for PropertyNotify to learn of new INCR pieces, and the server sends that
    // event only to clients that selected it. SelectionNotify and SelectionRequest arrive without
    // a mask.
    XSelectInput(display_, window_, PropertyChangeMask);
    XSync(display_, False);
  }
  ~Client() {
    if (display_) XCloseDisplay(display_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Display* display() const { return display_; }
  Window window() const { return window_; }
  // False creates an atom that doesn't exist yet, so an unknown name doesn't give None. Atoms
  // belong to the server, so both connections get the same number for a name.
  Atom A(const char* name) const { return XInternAtom(display_, name, False); }

  // The next event the predicate wants, within `ms`.
  std::optional<XEvent> Next(const std::function<bool(const XEvent&)>& wanted, int ms = 3000) {
    // Events the predicate turns down are taken off the queue and lost, so a caller has to wait
    // for things in the order they arrive.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      // The queue is drained before polling because Xlib may already have read events from the
      // socket, and poll would then see nothing to wait for. XPending also flushes requests still
      // buffered.
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        if (wanted(e)) return e;
      }
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      // Waits at most 10 ms at a time, so that the deadline is checked again even when the
      // connection stays silent.
      poll(&fd, 1, 10);
    }
    return std::nullopt;
  }

  // Reads `target` of the selection as a requestor does, INCR included; type and text.
  std::pair<Atom, std::string> Convert(Atom selection, Atom target) {
    const Atom property = A("SX_TEST_PROPERTY");
    XConvertSelection(display_, selection, target, property, window_, CurrentTime);
    XFlush(display_);
    auto notify = Next([](const XEvent& e) { return e.type == SelectionNotify; });
    // A timeout and a refusal, which is a SelectionNotify with property None, both come back as
    // type None with no text.
    if (!notify || notify->xselection.property == None) return {None, {}};
    // Taking the property also deletes it. For an INCR answer that deletion is the signal on which
    // the owner starts sending pieces.
    auto [type, data] = Take(property);
    if (type != A("INCR")) return {type, data};
    std::string all;
    for (;;) {
      // Deleting a piece raises a PropertyNotify too, with state PropertyDelete, so only new
      // values count. The event for the INCR announcement itself came before SelectionNotify and
      // was dropped while waiting for that.
      auto piece = Next([&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
      });
      if (!piece) return {None, "(stalled)"};
      auto [pieceType, bytes] = Take(property);
      // An empty piece ends an INCR transfer. Its type is the one returned for the whole text.
      if (bytes.empty()) return {pieceType, all};
      all += bytes;
    }
  }

  // The property's type and bytes, deleted after reading.
  std::pair<Atom, std::string> Take(Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so 1 << 24 allows 64 MiB, well above the 3 MiB the tests
    // move. The server deletes the property only when nothing is left unread, which holds for
    // sizes below that.
    XGetWindowProperty(display_, window_, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    std::string bytes;
    // Xlib hands out 32-bit items as longs.
    const std::size_t item = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    if (data) bytes.assign(reinterpret_cast<const char*>(data), count * item);
    if (data) XFree(data);
    return {type, bytes};
  }

  // Answers a request by the SelectionNotify the owner must send itself. Selection, target and
  // time are copied from the request so that the requestor can match them; a property of None
  // refuses. With an empty event mask the event goes to the client that created the requestor
  // window.
  void Reply(const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    XFlush(display_);
  }

 private:
  Display* display_;
  Window window_ = 0;
};

// The presenter stays on the test's thread, while each Client is created, used and closed on its
// own thread, so no Xlib connection is shared between threads.
class X11SelectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display) GTEST_SKIP() << "no X display";
    // The selections are the display's, one for every test process on it: the tests
    // that take them run one at a time.
    std::string name = std::string("/tmp/sx-selections-test-") + display;
    lock_ = open(name.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(lock_, 0) << name;
    // Blocks until another test process lets go of the file. The presenter is made after this, so
    // it can't disturb selections while another process tests them.
    ASSERT_EQ(flock(lock_, LOCK_EX), 0);
    presenter_ = platform::MakeX11Presenter();
  }
  void TearDown() override {
    // TearDown runs after a skip as well, with no thread, a null presenter_ and lock_ still -1.
    // The presenter goes before the lock is closed, so that the next process starts without this
    // one's selections.
    if (other_.joinable()) other_.join();
    presenter_.reset();
    if (lock_ >= 0) close(lock_);
  }

  // Runs `work` as the other client while the presenter serves its events.
  void WhileServing(const std::function<void(Client&)>& work) {
    std::atomic<bool> done{false};
    // The client's requests are answered only while this thread runs DispatchEvents, so the work
    // needs a thread of its own and the loop goes on until it has finished. Capturing locals by
    // reference is fine because the thread is joined before returning.
    std::thread client([&] {
      Client c;
      work(c);
      done = true;
    });
    while (!done) presenter_->DispatchEvents(sink_, 10);
    client.join();
  }

  // Starts the other client as the owner of the selection; `answer` handles each
  // request.  Returns once it owns it.
  void OtherOwns(const char* selection, const std::function<void(Client&, const XSelectionRequestEvent&)>& answer) {
    std::atomic<bool> owning{false};
    // An earlier StopOther left this true, and the new thread would end at once. Each call needs
    // its StopOther before the next one: assigning to a std::thread that is still joinable
    // terminates the program.
    stop_ = false;
    // The thread outlives this call, so the selection name and `answer` are copied into it.
    // `owning` may be a reference because the thread doesn't touch it after setting it, and this
    // function waits for that.
    other_ = std::thread([this, selection, answer, &owning] {
      Client c;
      XSetSelectionOwner(c.display(), c.A(selection), c.window(), CurrentTime);
      // The server must have handled the change of owner before `owning` is set, or the presenter
      // could ask while nobody holds the selection.
      XSync(c.display(), False);
      owning = true;
      while (!stop_) {
        // The short wait lets the loop look at stop_ about every 50 ms when no request comes.
        auto request = c.Next([](const XEvent& e) { return e.type == SelectionRequest; }, 50);
        if (request) answer(c, request->xselectionrequest);
      }
    });
    while (!owning) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // When the thread ends, its Client closes the connection and the server drops its ownership, so
  // the next case starts without this owner.
  void StopOther() {
    stop_ = true;
    if (other_.joinable()) other_.join();
  }

  std::unique_ptr<platform::Presenter> presenter_;
  NullSink sink_;
  std::thread other_;
  std::atomic<bool> stop_{false};
  int lock_ = -1;
};

TEST_F(X11SelectionsTest, AnotherClientReadsWhatWeHoldInEveryTextTarget) {
  // The bytes are "café €" in UTF-8. STRING is Latin-1: é becomes the single byte E9, and the euro
  // sign, which Latin-1 lacks, is expected as "?".
  presenter_->OwnSelection(Selection::Clipboard, "caf\xC3\xA9 \xE2\x82\xAC");
  presenter_->OwnSelection(Selection::Primary, "primary");
  WhileServing([](Client& c) {
    const Atom clipboard = c.A("CLIPBOARD");
    const struct {
      const char* target;
      const char* type;
      std::string text;
    } cases[] = {
        {"UTF8_STRING", "UTF8_STRING", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"text/plain;charset=utf-8", "text/plain;charset=utf-8", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"TEXT", "UTF8_STRING", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"STRING", "STRING", "caf\xE9 ?"},
    };
    for (const auto& k : cases) {
      const auto [type, text] = c.Convert(clipboard, c.A(k.target));
      EXPECT_EQ(type, c.A(k.type)) << k.target;
      EXPECT_EQ(text, k.text) << k.target;
    }
    const auto [type, list] = c.Convert(clipboard, c.A("TARGETS"));
    ASSERT_EQ(type, XA_ATOM);
    // Take returns format-32 items as longs, so five atoms are 40 bytes where a long has 8.
    std::vector<Atom> targets(list.size() / sizeof(long));
    for (std::size_t i = 0; i < targets.size(); ++i) targets[i] = reinterpret_cast<const long*>(list.data())[i];
    for (const char* name : {"TARGETS", "UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8"}) {
      EXPECT_NE(std::find(targets.begin(), targets.end(), c.A(name)), targets.end()) << name;
    }
    EXPECT_EQ(c.Convert(c.A("PRIMARY"), c.A("UTF8_STRING")).second, "primary");
    EXPECT_EQ(c.Convert(clipboard, c.A("PIXMAP")).first, static_cast<Atom>(None)) << "not text: refused";
  });
}

TEST_F(X11SelectionsTest, ALargeTextGoesInPiecesBothWays) {
  std::string big;
  // The running number makes each line different, so a piece lost, repeated or out of order shows
  // in the comparison.
  for (int i = 0; big.size() < (3u << 20); ++i) big += "line " + std::to_string(i) + " of a long text; ";
  presenter_->OwnSelection(Selection::Clipboard, big);
  WhileServing([&](Client& c) {
    const auto [type, text] = c.Convert(c.A("CLIPBOARD"), c.A("UTF8_STRING"));
    EXPECT_EQ(type, c.A("UTF8_STRING"));
    // Compared inside EXPECT_TRUE, so that a failure prints two sizes and not megabytes of text.
    EXPECT_TRUE(text == big) << "got " << text.size() << " bytes of " << big.size();
  });

  OtherOwns("CLIPBOARD", [&](Client& c, const XSelectionRequestEvent& r) {
    // INCR: the size, then 64 KiB pieces as the requestor deletes each, then nothing.
    const long size = static_cast<long>(big.size());
    // The deletions happen on the presenter's window, and this connection must select them there
    // itself. It does so before announcing INCR, or it could miss the first deletion.
    XSelectInput(c.display(), r.requestor, PropertyChangeMask);
    XChangeProperty(c.display(), r.requestor, r.property, c.A("INCR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    c.Reply(r, r.property);
    // The first deletion waited for is that of the INCR announcement. 3 MiB make 48 pieces of
    // 65536 bytes; the few bytes beyond go in a shorter one, and the empty one after that ends the
    // transfer.
    for (std::size_t at = 0;; at += 65536) {
      if (!c.Next([&](const XEvent& e) {
            return e.type == PropertyNotify && e.xproperty.window == r.requestor && e.xproperty.state == PropertyDelete;
          })) {
        return;
      }
      const std::size_t n = at < big.size() ? std::min<std::size_t>(65536, big.size() - at) : 0;
      // On the last round `at` may lie beyond the text, so the offset is capped at its end.
      XChangeProperty(c.display(), r.requestor, r.property, c.A("UTF8_STRING"), 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(big.data() + std::min(at, big.size())),
                      static_cast<int>(n));
      XFlush(c.display());
      if (n == 0) return;
    }
  });
  // Nobody calls DispatchEvents here: ReadSelection has to collect the pieces while it blocks.
  const std::optional<std::string> read = presenter_->ReadSelection(Selection::Clipboard);
  StopOther();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(*read == big) << "got " << read->size() << " bytes of " << big.size();
}

TEST_F(X11SelectionsTest, WhatAnotherClientHoldsIsReadAsUtf8OrAsLatin1) {
  const struct {
    const char* name;
    bool utf8;  // the owner answers UTF8_STRING, else only STRING
    std::string sent;
    std::string read;
  } cases[] = {
      {"UTF-8", true, "\xE2\x82\xAC uro", "\xE2\x82\xAC uro"},
      {"Latin-1 only", false, "caf\xE9", "caf\xC3\xA9"},
  };
  for (const auto& k : cases) {
    OtherOwns("CLIPBOARD", [&](Client& c, const XSelectionRequestEvent& r) {
      const Atom wanted = k.utf8 ? c.A("UTF8_STRING") : XA_STRING;
      // Refusing the other targets means that the Latin-1 case succeeds only if the presenter asks
      // for STRING too, and turns the byte E9 into C3 A9.
      if (r.target != wanted) return c.Reply(r, None);
      XChangeProperty(c.display(), r.requestor, r.property, wanted, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(k.sent.data()), static_cast<int>(k.sent.size()));
      c.Reply(r, r.property);
    });
    EXPECT_EQ(presenter_->ReadSelection(Selection::Clipboard), k.read) << k.name;
    // The thread holds a reference to `k`, so it must be joined before the loop moves on.
    StopOther();
  }
}

TEST_F(X11SelectionsTest, WhetherThereIsTextToPasteIsAskedOfTheOwnersTargets) {
  EXPECT_FALSE(presenter_->SelectionHasText(Selection::Clipboard)) << "no owner";
  const struct {
    const char* name;
    std::vector<const char*> targets;
    bool text;
  } cases[] = {
      {"UTF-8", {"TARGETS", "UTF8_STRING"}, true},
      {"Latin-1", {"TARGETS", "STRING"}, true},
      {"a picture", {"TARGETS", "PIXMAP", "image/png"}, false},
  };
  for (const auto& k : cases) {
    OtherOwns("CLIPBOARD", [&](Client& c, const XSelectionRequestEvent& r) {
      // Only the list of targets is given out. The result must therefore rest on that list and not
      // on a trial read of the text.
      if (r.target != c.A("TARGETS")) return c.Reply(r, None);
      std::vector<long> atoms;
      for (const char* name : k.targets) atoms.push_back(static_cast<long>(c.A(name)));
      XChangeProperty(c.display(), r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
      c.Reply(r, r.property);
    });
    EXPECT_EQ(presenter_->SelectionHasText(Selection::Clipboard), k.text) << k.name;
    StopOther();
  }
  presenter_->OwnSelection(Selection::Clipboard, "ours");
  // The presenter is the owner now and no other thread is serving, so it has to know the answer
  // without waiting for one from outside.
  EXPECT_TRUE(presenter_->SelectionHasText(Selection::Clipboard));
}

TEST_F(X11SelectionsTest, AnOwnerThatNeverAnswersOrSendsGarbageOrTooMuchGivesNothing) {
  const struct {
    const char* name;
    std::function<void(Client&, const XSelectionRequestEvent&)> answer;
    const char* line;  // what stderr says, if anything
  } cases[] = {
      {"never answers", [](Client&, const XSelectionRequestEvent&) {}, "did not answer"},
      {"answers with atoms",
       [](Client& c, const XSelectionRequestEvent& r) {
         // An answer that arrives promptly but isn't text is turned down without a message, unlike
         // the other three cases.
         const long atoms[] = {1, 2, 3};
         XChangeProperty(c.display(), r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(atoms), 3);
         c.Reply(r, r.property);
       },
       nullptr},
      {"announces a gigabyte",
       [](Client& c, const XSelectionRequestEvent& r) {
         // 1 << 30 bytes exceed the limit of 16 MiB. No piece follows, so the expected message can
         // only come from judging the announced size.
         const long size = 1L << 30;
         XChangeProperty(c.display(), r.requestor, r.property, c.A("INCR"), 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&size), 1);
         c.Reply(r, r.property);
       },
       "more than 16 MiB"},
      {"stops halfway",
       [](Client& c, const XSelectionRequestEvent& r) {
         // 100000 bytes are within the limit, so the transfer starts and then waits for a first
         // piece that doesn't come.
         const long size = 100000;
         XChangeProperty(c.display(), r.requestor, r.property, c.A("INCR"), 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(&size), 1);
         c.Reply(r, r.property);
       },
       "stopped sending"},
  };
  for (const auto& k : cases) {
    OtherOwns("CLIPBOARD", k.answer);
    ::testing::internal::CaptureStderr();
    const std::optional<std::string> read = presenter_->ReadSelection(Selection::Clipboard);
    const std::string err = ::testing::internal::GetCapturedStderr();
    StopOther();
    EXPECT_FALSE(read.has_value()) << k.name;
    if (k.line) {
      EXPECT_NE(err.find(k.line), std::string::npos) << k.name << ": " << err;
      // One failed read may write one line, however many targets or waits it went through.
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << k.name << ": one line: " << err;
    } else {
      EXPECT_EQ(err, "") << k.name;
    }
  }
}

TEST_F(X11SelectionsTest, AtTheEndTheClipboardGoesToAClipboardManager) {
  presenter_->OwnSelection(Selection::Clipboard, "kept after exit");
  std::string saved;
  std::atomic<bool> managing{false};
  std::thread manager([&] {
    Client c;
    XSetSelectionOwner(c.display(), c.A("CLIPBOARD_MANAGER"), c.window(), CurrentTime);
    XSync(c.display(), False);
    // Set after XSync, so that the presenter finds a manager in place when it is destroyed.
    managing = true;
    auto request = c.Next([](const XEvent& e) { return e.type == SelectionRequest; }, 5000);
    if (!request) return;
    const XSelectionRequestEvent r = request->xselectionrequest;
    if (r.target != c.A("SAVE_TARGETS")) return;
    // The manager reads the text back while the presenter is still inside its destructor, which
    // must therefore go on serving requests. The reply comes after the copy, since it tells the
    // presenter that it may finish.
    saved = c.Convert(c.A("CLIPBOARD"), c.A("UTF8_STRING")).second;
    c.Reply(r, r.property);
  });
  while (!managing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  presenter_.reset();
  manager.join();
  // `saved` is written by the manager's thread and may be read here because that thread has been
  // joined.
  EXPECT_EQ(saved, "kept after exit");
}

}  // namespace
