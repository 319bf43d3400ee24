// LastMessageBox of platform/Testing.h.  The recorder is installed before main in every
// test program that asks for the last box, so no box shown before the first question is
// missed.
#include "platform/Testing.h"
#include "controls/MessageBox.h"
#include "controls/MessageBoxObserver.h"

namespace platform::testing {
namespace {

class MessageBoxRecord final : public MessageBoxObserver {
 public:
  MessageBoxRecord() { MessageBox::SetObserver(this); }
  ~MessageBoxRecord() { MessageBox::SetObserver(nullptr); }
  MessageBoxRecord(const MessageBoxRecord&) = delete;
  MessageBoxRecord& operator=(const MessageBoxRecord&) = delete;

  void Opened(const MessageBoxShown& shown) override {
    last_ = {shown.caption, shown.text, shown.type, shown.stopIcon, 0, shown.box, shown.owner};
  }
  void Closed(HWND box, int result) override {
    if (last_.hwnd != box) return;
    last_.result = result;
    last_.hwnd = nullptr;
  }

  const MessageBoxInfo& Last() const { return last_; }

 private:
  MessageBoxInfo last_;
};

MessageBoxRecord g_record;

}  // namespace

MessageBoxInfo LastMessageBox() { return g_record.Last(); }

}  // namespace platform::testing
