// Waiting on the X connections between frames: a still window on a still desktop costs no
// read of either socket, and what the server sends is still noticed at once. The reads are
// counted by standing in for recvmsg (the X library's only read) in this test program.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

// Xlib after the test framework: its None macro would clash with a name there.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "platform/loop_wake.h"
#include "platform/window_watch.h"
#include "platform/x_wait.h"

namespace {

std::atomic<int> counted_fd{-1};
std::atomic<int> reads_of_counted_fd{0};

using RecvMsg = ssize_t (*)(int, msghdr*, int);

}  // namespace

extern "C" ssize_t recvmsg(int fd, msghdr* message, int flags) {
  static const auto next = reinterpret_cast<RecvMsg>(dlsym(RTLD_NEXT, "recvmsg"));
  if (fd == counted_fd.load()) ++reads_of_counted_fd;
  return next(fd, message, flags);
}

namespace {

class XReads : public testing::Test {
 protected:
  void SetUp() override {
    toolkit_ = glXGetCurrentDisplay();
    ASSERT_NE(toolkit_, nullptr);
    window_ = current_window_id();
    watch_window(window_);
    ASSERT_GE(window_watch_fd(), 0);
    settle();
  }
  void TearDown() override { counted_fd = -1; }

  // Everything sent so far read and taken, so the next reads find nothing.
  void settle() {
    XSync(toolkit_, False);
    while (XPending(toolkit_) > 0) {
      XEvent event;
      XNextEvent(toolkit_, &event);
    }
    wait_for_x_input(0);
    take_window_wiped();
    take_pointer_place_changed();
  }

  int reads_of(int fd, void (*work)()) {
    counted_fd = fd;
    reads_of_counted_fd = 0;
    work();
    counted_fd = -1;
    return reads_of_counted_fd.load();
  }

  // An exposure of the window, sent by another client to every client that selected it.
  void expose_from_elsewhere() {
    Display* other = XOpenDisplay(DisplayString(toolkit_));
    ASSERT_NE(other, nullptr);
    XEvent event{};
    event.xexpose.type = Expose;
    event.xexpose.window = window_;
    event.xexpose.width = 10;
    event.xexpose.height = 10;
    XSendEvent(other, window_, False, ExposureMask, &event);
    XSync(other, False);
    XCloseDisplay(other);
  }

  Display* toolkit_ = nullptr;
  unsigned long window_ = 0;
};

TEST_F(XReads, AStillWindowIsAskedWithoutReadingEitherSocket) {
  const auto ask_as_a_frame_does = [] {
    for (int i = 0; i < 20; ++i) {
      window_destroy_seen();
      take_window_wiped();
      take_pointer_place_changed();
      wait_for_x_input(0);
    }
  };
  EXPECT_EQ(reads_of(window_watch_fd(), ask_as_a_frame_does), 0);
  EXPECT_EQ(reads_of(ConnectionNumber(toolkit_), ask_as_a_frame_does), 0);
}

TEST_F(XReads, WhatTheServerSendsIsStillNoticedAtOnce) {
  expose_from_elsewhere();
  EXPECT_TRUE(take_window_wiped());
  EXPECT_FALSE(take_window_wiped());
  // A reply waited for brings the event along, where no poll of the socket can see it.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.format = 32;
  XSendEvent(toolkit_, window_, False, NoEventMask, &event);
  XSync(toolkit_, False);
  const auto start = std::chrono::steady_clock::now();
  wait_for_x_input(2000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_GT(XEventsQueued(toolkit_, QueuedAlready), 0);
  settle();
}

void wake_on_signal(int) { wake_frame_loop(); }

bool wake_pending() {
  pollfd wake{frame_loop_wake_fd(), POLLIN, 0};
  return poll(&wake, 1, 0) > 0;
}

// A long wait ends at once when another thread or a signal handler wakes the loop, and the
// wait that sees the wake uses it up. The window's own events, which end a wait too, are
// taken between the waits.
TEST_F(XReads, AWaitEndsAtOnceWhenTheLoopIsWokenFromAThreadOrASignal) {
  const auto wait_until_the_wake_is_used = [this] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50 && wake_pending(); ++i) {
      while (XPending(toolkit_) > 0) {
        XEvent event;
        XNextEvent(toolkit_, &event);
      }
      take_window_wiped();
      take_pointer_place_changed();
      wait_for_x_input(5000);
    }
    EXPECT_FALSE(wake_pending()) << "the wake was used up";
    return std::chrono::steady_clock::now() - start;
  };
  std::atomic<bool> woken{false};
  std::thread waker([&woken] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    woken = true;
    wake_frame_loop();
  });
  const auto start = std::chrono::steady_clock::now();
  while (!woken) wait_for_x_input(5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  waker.join();
  EXPECT_LT(wait_until_the_wake_is_used(), std::chrono::milliseconds(2000));
  const auto previous = std::signal(SIGUSR2, wake_on_signal);
  std::raise(SIGUSR2);  // before the wait, as a signal between the loop's look and its wait comes
  std::signal(SIGUSR2, previous);
  EXPECT_TRUE(wake_pending()) << "the handler woke the loop";
  EXPECT_LT(wait_until_the_wake_is_used(), std::chrono::milliseconds(2000));
}

}  // namespace
