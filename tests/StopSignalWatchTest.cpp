// SPDX-License-Identifier: MIT
// The stop-signal watch in this very process: which signals it takes, the
// first one named, the descriptor that wakes an event loop, and the
// signals it leaves alone.
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "IgnoredSignal_posix.h"
#include "StopSignalWatch.h"

namespace korvalin {
namespace {

using testing::IgnoredSignal;

// The watch leaves the stop signals blocked in the thread that made it:
// this puts the thread's mask back as it was, with nothing left waiting,
// for the next test in this process.
class RestoredSignalMask {
 public:
  RestoredSignalMask() { pthread_sigmask(SIG_BLOCK, nullptr, &before_); }
  RestoredSignalMask(const RestoredSignalMask&) = delete;
  RestoredSignalMask& operator=(const RestoredSignalMask&) = delete;
  ~RestoredSignalMask() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      sigaddset(&stops, signal);
    }
    const timespec now{};
    while (sigtimedwait(&stops, nullptr, &now) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }

 private:
  sigset_t before_{};
};

// Whether the descriptor becomes readable; generous, as only a fault would
// use the time up.
bool WakesUp(int descriptor) {
  pollfd watched{descriptor, POLLIN, 0};
  return ::poll(&watched, 1, 10000) == 1 && (watched.revents & POLLIN) != 0;
}

bool BlockedHere(int signal) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

struct WatchCase {
  const char* name;
  int ignoredAtStart;     // 0 for none
  std::vector<int> sent;  // in this order, to the whole process
  int expectedSignal;     // the one the watch names
  const char* expectedName;

  friend void PrintTo(const WatchCase& c, std::ostream* os) { *os << c.name; }
};

class StopSignalWatchTest : public ::testing::TestWithParam<WatchCase> {};

TEST_P(StopSignalWatchTest, NamesTheFirstSignalItWatchesAndWakesTheLoop) {
  const WatchCase& c = GetParam();
  const RestoredSignalMask restored;
  std::optional<IgnoredSignal> ignored;
  if (c.ignoredAtStart != 0) {
    ignored.emplace(c.ignoredAtStart);
  }
  const StopSignalWatch watch;
  EXPECT_FALSE(watch.Requested());
  if (c.ignoredAtStart != 0) {
    // Left as it was: not blocked, so the system drops it rather than keep it.
    EXPECT_FALSE(BlockedHere(c.ignoredAtStart));
  }
  for (const int signal : c.sent) {
    ASSERT_EQ(::kill(::getpid(), signal), 0);
  }
  ASSERT_TRUE(WakesUp(watch.WakeDescriptor()));
  EXPECT_TRUE(watch.Requested());
  EXPECT_EQ(watch.Signal(), c.expectedSignal);
  EXPECT_EQ(watch.ExitStatus(), 128 + c.expectedSignal);
  EXPECT_STREQ(watch.SignalName(), c.expectedName);
  if (c.ignoredAtStart != 0) {
    sigset_t pending;
    sigpending(&pending);
    EXPECT_NE(sigismember(&pending, c.ignoredAtStart), 1) << "the ignored signal was kept";
  }
}

// A signal that was ignored is sent first: had the watch kept it, it would
// be the one named, since the lowest-numbered waiting signal is taken first.
INSTANTIATE_TEST_SUITE_P(
    Signals, StopSignalWatchTest,
    ::testing::Values(WatchCase{"SIGTERM", 0, {SIGTERM}, SIGTERM, "SIGTERM"},
                      WatchCase{"SIGINT", 0, {SIGINT}, SIGINT, "SIGINT"},
                      WatchCase{"SIGHUP", 0, {SIGHUP}, SIGHUP, "SIGHUP"},
                      WatchCase{"SIGHUP ignored", SIGHUP, {SIGHUP, SIGTERM}, SIGTERM, "SIGTERM"},
                      WatchCase{"SIGINT ignored", SIGINT, {SIGINT, SIGTERM}, SIGTERM, "SIGTERM"},
                      WatchCase{"SIGTERM ignored", SIGTERM, {SIGTERM, SIGHUP}, SIGHUP, "SIGHUP"}));

// A second request leaves the first one named, and the program running.
TEST(StopSignalWatchTest, SecondSignalChangesNothing) {
  const RestoredSignalMask restored;
  const StopSignalWatch watch;
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  ASSERT_TRUE(WakesUp(watch.WakeDescriptor()));
  char drained[64];
  while (::read(watch.WakeDescriptor(), drained, sizeof drained) > 0) {
  }
  ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
  ASSERT_TRUE(WakesUp(watch.WakeDescriptor()));  // an event loop hears it again
  EXPECT_EQ(watch.Signal(), SIGINT);
}

// A child starts with the stop signals unblocked, so that it can be
// stopped by them.
TEST(StopSignalWatchTest, ForkedChildCanBeStopped) {
  const RestoredSignalMask restored;
  const StopSignalWatch watch;
  ASSERT_TRUE(BlockedHere(SIGTERM));
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::pause();  // until a signal ends it
    std::_Exit(0);
  }
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace korvalin
