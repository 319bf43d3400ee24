#include <gtest/gtest.h>

#include "platform/Testing.h"

namespace {

// A program asks the session bus whether assistive technology is wanted only where GIO
// could reach it; "disabled:" (how a session switches its bus off) leads nowhere and
// must not cost the start-up the bridge and GIO's threads.
TEST(BusAddressTest, UsableWhereSomeEntryHasATransportGioKnows) {
  const struct {
    const char* address;
    bool usable;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", true},
      {"unix:abstract=/tmp/dbus-x,guid=0123", true},
      {"tcp:host=localhost,port=4000", true},
      {"nonce-tcp:host=localhost,port=4000,noncefile=/tmp/n", true},
      {"autolaunch:", true},
      {"disabled:", false},
      {"disabled:;unix:path=/run/bus", true},
      {"launchd:env=X;disabled:", false},
      {"unix", false},
      {"unixpath=/run/bus", false},
      {";;", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::testing::BusAddressUsable(c.address), c.usable) << c.address;
}

}  // namespace
