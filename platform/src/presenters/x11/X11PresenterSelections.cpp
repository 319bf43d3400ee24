// The clipboard and the primary selection, served by X11Selections.  Selections are taken
// at the time of the last input event, as the conventions ask, so that a late request of
// ours never takes one from a program the person used since.
#include "presenters/x11/X11Presenter.h"

namespace platform {

void X11Presenter::OwnSelection(Selection which, const std::string& utf8) {
  selections_->Own(which, utf8, lastServerTime_);
}

std::optional<std::string> X11Presenter::ReadSelection(Selection which) {
  return selections_->Read(which, lastServerTime_);
}

bool X11Presenter::SelectionHasText(Selection which) { return selections_->HasText(which, lastServerTime_); }

}  // namespace platform
