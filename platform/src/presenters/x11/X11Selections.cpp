/*
 * Serves this program's CLIPBOARD and PRIMARY texts to other X clients, and fetches theirs. Own
 * stores a text and claims the selection; after that, events must reach Handle, which answers
 * requests through Answer and Convert and sends the rest of a large text through Continue. Read
 * and HasText ask another owner to write to one property of window_ and block in WaitFor, which
 * itself calls Handle so that other clients are still served meanwhile. That property is shared by
 * fetching, target queries and the final hand-over, so these run one at a time. The destructor
 * hands the clipboard over while the window still exists.
 */
#include "presenters/x11/X11Selections.h"

#include <X11/Xatom.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/ProgramName.h"

namespace platform {
namespace {

// Texts larger than this go in pieces of this size, as big requests are not everywhere.
constexpr std::size_t kPiece = 256 * 1024;
// An incremental transfer that the requestor stopped taking is given up after this.
constexpr unsigned long kStaleMs = 10000;

// The monotonic clock keeps deadlines right when the wall clock is set. Only differences between
// two readings mean anything; 2 s and 500000000 ns give 2500.
unsigned long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned long>(ts.tv_sec) * 1000ul + static_cast<unsigned long>(ts.tv_nsec) / 1000000ul;
}

// Latin-1, as STRING is: what it cannot hold becomes '?'.
std::string Utf8ToLatin1(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte gives the length of the whole sequence, so the three bytes of a euro sign (E2
    // 82 AC) become one '?'. A stray continuation byte counts as one. A sequence cut off at the
    // end may push i past the size, which simply ends the loop.
    std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // Only these two lead bytes encode U+0080 to U+00FF. For C3 A9, (3 << 6) | 0x29 gives 0xE9. A
    // lead byte that ends the text has no partner and adds nothing.
    if (c == 0xC2 || c == 0xC3) {
      if (i + 1 < utf8.size())
        out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    } else {
      out += '?';
    }
    i += length;
  }
  return out;
}

// The reverse of the above and free of loss: a byte from 0x80 up becomes two, so 0xE9 gives C3 A9.
// The reserved size is therefore a lower bound, and the string grows where needed.
std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

X11Selections::X11Selections(Display* display) : display_(display) {
  static const char* const kNames[] = {"CLIPBOARD",
                                       "PRIMARY",
                                       "TARGETS",
                                       "TIMESTAMP",
                                       "MULTIPLE",
                                       "UTF8_STRING",
                                       "STRING",
                                       "TEXT",
                                       "text/plain;charset=utf-8",
                                       "INCR",
                                       "ATOM_PAIR",
                                       "SX_SELECTION",
                                       "CLIPBOARD_MANAGER",
                                       "SAVE_TARGETS"};
  // The assignments below go by position, so the order and the count of 14 must stay in step with
  // kNames.
  Atom atoms[14] = {};
  // One call interns them together instead of a round trip for each name. False creates the atoms
  // that do not exist yet.
  XInternAtoms(display_, const_cast<char**>(kNames), 14, False, atoms);
  clipboard_ = atoms[0];
  primary_ = atoms[1];
  targets_ = atoms[2];
  timestamp_ = atoms[3];
  multiple_ = atoms[4];
  utf8_ = atoms[5];
  string_ = atoms[6];
  text_ = atoms[7];
  plain_ = atoms[8];
  incr_ = atoms[9];
  atomPair_ = atoms[10];
  property_ = atoms[11];
  manager_ = atoms[12];
  saveTargets_ = atoms[13];
  XSetWindowAttributes attrs{};
  // ReadIncrementally learns of each new piece through PropertyNotify on this window; without the
  // mask it would time out.
  attrs.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                          CWEventMask, &attrs);
  // XExtendedMaxRequestSize is 0 where the server lacks big requests, so the larger of the two is
  // the limit that applies.
  const long maxRequest = std::max(XExtendedMaxRequestSize(display_), XMaxRequestSize(display_));
  // Request sizes count units of 4 bytes, and 1024 bytes are left for the request's own header. A
  // limit of 65535 units gives 262140 - 1024 = 261116 bytes, just below kPiece.
  piece_ = std::min<std::size_t>(kPiece, static_cast<std::size_t>(maxRequest) * 4 - 1024);
}

// The hand-over comes first because the manager fetches the text from window_; once the window is
// destroyed, the server drops its selections.
X11Selections::~X11Selections() {
  HandOver();
  XDestroyWindow(display_, window_);
  XFlush(display_);
}

Atom X11Selections::SelectionAtom(Selection which) const {
  return which == Selection::Clipboard ? clipboard_ : primary_;
}

// Null for a selection that is not kept here; Answer then refuses the request and Handle has
// nothing to clear.
X11Selections::Owned* X11Selections::Find(Atom selection) {
  if (selection == clipboard_) return &clipboardText_;
  if (selection == primary_) return &primaryText_;
  return nullptr;
}

void X11Selections::Report(const std::string& what) const {
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), what.c_str());
}

void X11Selections::Own(Selection which, const std::string& utf8, Time time) {
  Owned& owned = which == Selection::Clipboard ? clipboardText_ : primaryText_;
  // Set before the early return, so a repeated copy changes what is served without a new claim;
  // `since` then keeps the time of the first claim.
  owned.text = utf8;
  if (owned.ours) return;  // still ours: only the text changed
  const Atom selection = SelectionAtom(which);
  XSetSelectionOwner(display_, selection, window_, time);
  // XSetSelectionOwner reports no failure, and the server ignores a claim with an outdated time,
  // so the owner is asked back. If the claim failed, `ours` stays false and the text is neither
  // served nor returned by Read.
  owned.ours = XGetSelectionOwner(display_, selection) == window_;
  owned.since = time;
}

bool X11Selections::Handle(const XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != window_) return false;
      Answer(event.xselectionrequest);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != window_) return false;
      // Another client took the selection. Clearing `ours` makes the next Read ask the new owner
      // instead of returning our old text.
      if (Owned* owned = Find(event.xselectionclear.selection)) {
        owned->ours = false;
        owned->text.clear();
      }
      return true;
    case PropertyNotify:
      // Changes on our own window matter only to a wait in progress, and WaitFor picks those out
      // before it calls this.
      if (event.xproperty.window == window_) return true;
      // A change on a requestor's window concerns us only while a transfer to it is open; Continue
      // then checks the atom and the state.
      for (const Outgoing& out : outgoing_) {
        if (out.requestor == event.xproperty.window) {
          Continue(event.xproperty);
          return true;
        }
      }
      return false;
    // A wait takes the answer it wants itself, so one that arrives here is left over, for example
    // from an owner that answered after the time was up.
    case SelectionNotify: return event.xselection.requestor == window_;
    default: return false;
  }
}

bool X11Selections::Convert(const Owned& owned, Atom target, Window requestor, Atom property) {
  if (target == targets_) {
    // With format 32 Xlib reads an array of C longs, even where a long has 64 bits. Atom is an
    // unsigned long, so the list can be passed as it is; the count of 7 must follow the list.
    const Atom list[] = {targets_, timestamp_, multiple_, utf8_, plain_, text_, string_};
    XChangeProperty(display_, requestor, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list), 7);
    return true;
  }
  if (target == timestamp_) {
    // Copied into a long for the same format 32 rule.
    const long since = static_cast<long>(owned.since);
    XChangeProperty(display_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&since), 1);
    return true;
  }
  std::string data;
  // The property's type normally repeats the target. TEXT leaves the encoding to the owner, so its
  // answer is marked UTF8_STRING to tell the requestor what it got.
  Atom type = target;
  if (target == utf8_ || target == plain_) {
    data = owned.text;
  } else if (target == text_) {
    data = owned.text;
    type = utf8_;
  } else if (target == string_) {
    data = Utf8ToLatin1(owned.text);
  } else {
    return false;
  }
  if (data.size() <= piece_) {
    XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    return true;
  }
  // In pieces: the size first, then each piece once the requestor deleted the last.
  XSelectInput(display_, requestor, PropertyChangeMask);
  const long size = static_cast<long>(data.size());
  XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  // No text is sent yet: the requestor's deletion of the size starts Continue. The final type is
  // kept here because the property now carries INCR instead.
  outgoing_.push_back(Outgoing{requestor, property, type, std::move(data), 0, NowMs()});
  return true;
}

// Every request gets a SelectionNotify, refused or not, so that the requestor need not wait for
// its own timeout. Abandoned transfers are dropped here, when a new request comes in, as no timer
// does it.
void X11Selections::Answer(const XSelectionRequestEvent& request) {
  DropStale();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = display_;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // A requestor of before the ICCCM names no property: the target is the property.
  const Atom property = request.property == None ? request.target : request.property;
  // None means refused, and stays unless a conversion below succeeds.
  reply.property = None;
  const Owned* owned = Find(request.selection);
  // A request dated before we took the selection was meant for an earlier owner and is refused.
  // CurrentTime on either side leaves nothing to compare, so it passes.
  const bool current = owned && owned->ours &&
                       (request.time == CurrentTime || owned->since == CurrentTime || request.time >= owned->since);
  if (current && request.target == multiple_ && request.property != None) {
    // Pairs of (target, property); a pair refused has its property set to None.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts units of 32 bits, so at most 1024 atoms, or 512 pairs, are read.
    if (XGetWindowProperty(display_, request.requestor, request.property, 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
      auto* pairs = reinterpret_cast<Atom*>(data);
      // Testing i + 1 skips a lone atom at the end: with a count of 5, the pairs at 0 and 2 are
      // handled.
      for (unsigned long i = 0; i + 1 < count; i += 2) {
        if (pairs[i] == multiple_ || !Convert(*owned, pairs[i], request.requestor, pairs[i + 1])) pairs[i + 1] = None;
      }
      // The list goes back with its refusals marked, since the single reply cannot say which pairs
      // failed.
      XChangeProperty(display_, request.requestor, request.property, type, 32, PropModeReplace, data,
                      static_cast<int>(count));
      reply.property = request.property;
    }
    if (data) XFree(data);
  } else if (current && Convert(*owned, request.target, request.requestor, property)) {
    reply.property = property;
  }
  // With an empty event mask the server sends the event to the client that created the requestor's
  // window.
  XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(display_);
}

void X11Selections::Continue(const XPropertyEvent& event) {
  // Our own writes, the size included, also raise PropertyNotify, as new values; only a deletion
  // asks for the next piece.
  if (event.state != PropertyDelete) return;
  for (auto it = outgoing_.begin(); it != outgoing_.end(); ++it) {
    // Both must match, as MULTIPLE can open several transfers to one window under different
    // properties.
    if (it->requestor != event.window || it->property != event.atom) continue;
    // With pieces of 262144 bytes, a text of 600000 goes as 262144, 262144 and 75712, and the next
    // deletion gives n = 0.
    const std::size_t n = std::min(piece_, it->data.size() - it->sent);
    XChangeProperty(display_, it->requestor, it->property, it->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(it->data.data() + it->sent), static_cast<int>(n));
    it->sent += n;
    // Restarts the limit of DropStale, which thus bounds the gap between two pieces and not the
    // whole transfer.
    it->startedMs = NowMs();
    // The last piece is the empty one, sent once all the text went.
    if (n == 0) {
      XSelectInput(display_, it->requestor, NoEventMask);
      outgoing_.erase(it);
    }
    XFlush(display_);
    return;
  }
}

void X11Selections::DropStale() {
  const unsigned long now = NowMs();
  std::erase_if(outgoing_, [&](const Outgoing& out) { return now - out.startedMs > kStaleMs; });
}

bool X11Selections::WaitFor(const std::function<bool(const XEvent&)>& wanted, XEvent* out, int ms) {
  const unsigned long deadline = NowMs() + static_cast<unsigned long>(ms);
  // XCheckIfEvent takes a plain function and one pointer, so the predicate cannot capture and gets
  // its context through this struct.
  struct Match {
    X11Selections* self;
    const std::function<bool(const XEvent&)>* wanted;
  } match{this, &wanted};
  // Xlib forbids calls into itself from a predicate. This one therefore only compares fields, and
  // the events it picks are handled in the loop below.
  auto predicate = [](Display*, XEvent* event, XPointer arg) -> Bool {
    auto* m = reinterpret_cast<Match*>(arg);
    if ((*m->wanted)(*event)) return True;
    const XEvent& e = *event;
    switch (e.type) {
      // Besides the wanted event, those that serve other clients are taken, so that two programs
      // pasting from each other do not both stall. Other events stay queued in their order for the
      // normal event loop.
      case SelectionRequest: return e.xselectionrequest.owner == m->self->window_ ? True : False;
      case SelectionClear: return e.xselectionclear.window == m->self->window_ ? True : False;
      case PropertyNotify:
        for (const Outgoing& o : m->self->outgoing_) {
          if (o.requestor == e.xproperty.window) return True;
        }
        return False;
      default: return False;
    }
  };
  for (;;) {
    XEvent event;
    // The queue is emptied before the clock is read, so an answer that has already arrived counts
    // even when the deadline has passed.
    while (XCheckIfEvent(display_, &event, predicate, reinterpret_cast<XPointer>(&match))) {
      // Tested again because the predicate does not say why it matched, and before Handle, which
      // would swallow the very answer being waited for.
      if (wanted(event)) {
        *out = event;
        return true;
      }
      Handle(event);
    }
    const unsigned long now = NowMs();
    // Leaving here also keeps the unsigned subtraction for poll from wrapping.
    if (now >= deadline) return false;
    XFlush(display_);
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    // The result does not matter: data, a timeout or a signal each lead back to the queue and the
    // clock.
    poll(&fd, 1, static_cast<int>(deadline - now));
  }
}

std::optional<std::string> X11Selections::Fetch(Atom selection, Atom target, Time time, Atom* type, bool* failed) {
  *failed = true;
  // Removes what an earlier conversion may have left, so that it cannot be taken for this answer.
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, selection, target, property_, window_, time);
  XEvent event;
  const bool answered = WaitFor(
      [this, selection](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == window_ && e.xselection.selection == selection;
      },
      &event, kWaitMs);
  if (!answered) {
    Report("the program holding the clipboard did not answer within a second; nothing was pasted");
    return std::nullopt;
  }
  *failed = false;
  // The owner answered but refuses this target. `failed` stays false, which lets Read go on to
  // STRING.
  if (event.xselection.property == None) return std::nullopt;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The size first, so that a huge text is refused before it is read.
  if (XGetWindowProperty(display_, window_, property_, 0, 0, False, AnyPropertyType, type, &format, &count, &after,
                         &data) != Success) {
    return std::nullopt;
  }
  // A read of length 0 fills in the type and, in `after`, the full size in bytes, but Xlib may
  // still have allocated a buffer.
  if (data) XFree(data);
  data = nullptr;
  if (*type == incr_) {
    // The notice of the size's own arrival is not the first piece.
    XEvent stale;
    while (XCheckTypedWindowEvent(display_, window_, PropertyNotify, &stale)) {}
    long announced = 0;
    // Reading with delete set to True tells the owner to send the first piece, so the stale
    // notices must be gone by now.
    if (XGetWindowProperty(display_, window_, property_, 0, 1, True, incr_, type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1) {
      announced = *reinterpret_cast<long*>(data);
    }
    if (data) XFree(data);
    std::optional<std::string> text = ReadIncrementally(announced > 0 ? static_cast<std::size_t>(announced) : 0);
    *failed = !text;
    return text;
  }
  if (after > kMaxText) {
    XDeleteProperty(display_, window_, property_);
    Report("the clipboard holds more than 16 MiB of text; nothing was pasted");
    *failed = true;
    return std::nullopt;
  }
  std::optional<std::string> text;
  // The length counts units of 4 bytes, rounded up: 10 bytes need (10 + 3) / 4 = 3. Deleting the
  // property tells the owner that the text was taken.
  if (XGetWindowProperty(display_, window_, property_, 0, static_cast<long>((after + 3) / 4), True, AnyPropertyType,
                         type, &format, &count, &after, &data) == Success &&
      data && format == 8) {
    text.emplace(reinterpret_cast<const char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

// `announced` is only an early check, with 0 where the size could not be read; the text is
// measured again as each piece arrives.
std::optional<std::string> X11Selections::ReadIncrementally(std::size_t announced) {
  if (announced > kMaxText) {
    Report("the clipboard holds more than 16 MiB of text; nothing was pasted");
    return std::nullopt;
  }
  std::string text;
  for (;;) {
    XEvent event;
    // The time limit applies to each piece, so a long transfer may go on while it makes progress.
    // Only new values count, as our own deletions raise PropertyNotify too.
    const bool more = WaitFor(
        [this](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == property_ &&
                 e.xproperty.state == PropertyNewValue;
        },
        &event, kWaitMs);
    if (!more) {
      Report("the program holding the clipboard stopped sending it; nothing was pasted");
      return std::nullopt;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window_, property_, 0, 0, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success) {
      return std::nullopt;
    }
    if (data) XFree(data);
    data = nullptr;
    // Checked before the piece is read: with 15 MiB collected, one of 2 MiB ends the transfer.
    if (text.size() + after > kMaxText) {
      XDeleteProperty(display_, window_, property_);
      Report("the clipboard holds more than 16 MiB of text; nothing was pasted");
      return std::nullopt;
    }
    // The deletion that goes with this read asks the owner for the next piece.
    if (XGetWindowProperty(display_, window_, property_, 0, static_cast<long>((after + 3) / 4), True, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success) {
      return std::nullopt;
    }
    // An empty piece marks the end. One that is not in bytes is left out of the text but does not
    // end the transfer.
    const bool end = count == 0;
    if (data && format == 8) text.append(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (end) return text;
  }
}

std::optional<std::string> X11Selections::Read(Selection which, Time time) {
  const Atom selection = SelectionAtom(which);
  Owned& owned = which == Selection::Clipboard ? clipboardText_ : primaryText_;
  // Our own text needs no round trip through the server.
  if (owned.ours) return owned.text;
  if (XGetSelectionOwner(display_, selection) == None) return std::nullopt;
  Atom type = 0;
  bool failed = false;
  std::optional<std::string> text = Fetch(selection, utf8_, time, &type, &failed);
  // The type that came back decides the decoding, not the target asked for, as an owner may answer
  // with another.
  if (text && (type == utf8_ || type == plain_ || type == text_)) return text;
  if (text && type == string_) return Latin1ToUtf8(*text);
  if (text || failed) return std::nullopt;  // something that is not text, or no answer
  // An owner of before UTF-8 answers only STRING.
  if (XGetSelectionOwner(display_, selection) == None) return std::nullopt;
  // Reached only when UTF8_STRING was refused; an owner that stayed silent returned above, so it
  // costs one wait and not two.
  text = Fetch(selection, string_, time, &type, &failed);
  if (text && type == string_) return Latin1ToUtf8(*text);
  return std::nullopt;
}

// Asks for the list of targets and never for the text, so the cost does not depend on its size. It
// can still block for kWaitMs when the owner is silent.
bool X11Selections::HasText(Selection which, Time time) {
  const Atom selection = SelectionAtom(which);
  if ((which == Selection::Clipboard ? clipboardText_ : primaryText_).ours) return true;
  if (XGetSelectionOwner(display_, selection) == None) return false;
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, selection, targets_, property_, window_, time);
  XEvent event;
  if (!WaitFor(
          [this, selection](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                   e.xselection.selection == selection;
          },
          &event, kWaitMs)) {
    Report("the program holding the clipboard did not answer within a second");
    return false;
  }
  if (event.xselection.property == None) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool text = false;
  // A property of another type than ATOM yields no atoms, and the answer is then false.
  if (XGetWindowProperty(display_, window_, property_, 0, 1024, True, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !text; ++i) {
      text = atoms[i] == utf8_ || atoms[i] == string_ || atoms[i] == text_ || atoms[i] == plain_;
    }
  }
  if (data) XFree(data);
  return text;
}

// Does nothing unless we hold the clipboard and a manager runs. PRIMARY is not handed over.
void X11Selections::HandOver() {
  if (!clipboardText_.ours || XGetSelectionOwner(display_, manager_) == None) return;
  // Asks the server again, because a SelectionClear may still be unread in the queue while `ours`
  // is true.
  if (XGetSelectionOwner(display_, clipboard_) != window_) return;
  // The targets the manager is to save, on our window's property; it asks for them, then
  // tells that it is done.
  const Atom list[] = {utf8_, plain_, string_};
  XChangeProperty(display_, window_, property_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(list), 3);
  XConvertSelection(display_, manager_, saveTargets_, property_, window_, clipboardText_.since);
  XEvent event;
  // The text itself moves during this wait: the manager's requests come in as events, and WaitFor
  // passes them to Handle, large transfers included. Hence the doubled time.
  if (!WaitFor(
          [this](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.requestor == window_ && e.xselection.selection == manager_;
          },
          &event, 2 * kWaitMs)) {
    Report("the clipboard manager did not take the clipboard in time; what was copied goes with the program");
  }
}

}  // namespace platform
