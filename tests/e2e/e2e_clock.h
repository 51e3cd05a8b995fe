// The real program's wall clock set by libfaketime, preloaded straight into the program (the
// faketime wrapper would stand between the test and the program and not pass SIGTERM on).
// The monotonic clock stays real, so frames are paced as usual.
#pragma once

#include <string>
#include <vector>

// libfaketime cannot be preloaded into a sanitized program (the sanitizer must come first,
// and the two then deadlock at exit), so tests that set the clock skip sanitizer builds;
// the normal build runs them.
#ifdef PENNUZZO_SANITIZED
inline constexpr bool kFaketimeUsable = false;
#else
inline constexpr bool kFaketimeUsable = true;
#endif

// spec: "@YYYY-MM-DD HH:MM:SS" starts the clock there and lets it run; without "@" it stands still.
inline std::vector<std::string> faketime_env(const std::string& spec) {
  return {"LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1", "FAKETIME=" + spec,
          "FAKETIME_DONT_FAKE_MONOTONIC=1"};
}
