// The software renderer's threads: one rasteriser thread per core is far more than a
// 300 x 300 window needs, so the program turns them off unless the user chose a number.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e_support.h"

namespace {

int threads_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

int threads_when_drawing(LaunchOptions options) {
  options.env.push_back("PENNUZZO_OPENER=true");
  ProgramUnderTest app(options);
  // Drawing: the renderer has started whatever threads it runs.
  if (!app.wait_for_window() || !app.wait_for_frames(10)) return -1;
  return threads_of(app.pid());
}

TEST(RenderThreads, NoneUnlessTheUserAsksAndThenAsMany) {
  const int ours = threads_when_drawing(LaunchOptions{});
  LaunchOptions four_threads;
  four_threads.env.push_back("LP_NUM_THREADS=4");
  const int asked = threads_when_drawing(four_threads);
  ASSERT_GT(ours, 0);
  EXPECT_LE(ours, 6) << "the main thread and a few helpers, no rasterisers";
  EXPECT_GE(asked - ours, 4) << "the user's choice is kept";
}

}  // namespace
