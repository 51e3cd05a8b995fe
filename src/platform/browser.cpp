// Browser opener: posix_spawnp of the opener program, reaped later so the frame loop never
// waits for it (xdg-open may keep the browser in the foreground until it closes).
#include "platform/browser.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/program_settings.h"

extern char** environ;

namespace {

std::vector<pid_t> openers;

bool starts_with_ignoring_case(const std::string& text, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return text.size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}

// Schemes are case-insensitive: "HTTPS://" is as much a web address as "https://".
bool is_web_address(const std::string& url) {
  return starts_with_ignoring_case(url, "http://") || starts_with_ignoring_case(url, "https://");
}

}  // namespace

bool open_url(const std::string& url) {
  reap_finished_openers();
  if (!is_web_address(url)) {
    std::fprintf(stderr, "pennuzzo: not opening \"%s\": only http:// and https:// addresses are opened\n", url.c_str());
    return false;
  }
  std::string program = program_settings().opener;
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    std::fprintf(stderr, "pennuzzo: cannot start %s: %s\n", program.c_str(), std::strerror(error));
    return false;
  }
  openers.push_back(pid);
  return true;
}

void reap_finished_openers() {
  for (auto it = openers.begin(); it != openers.end();) {
    int status = 0;
    const pid_t done = waitpid(*it, &status, WNOHANG);
    if (done == *it || done < 0) it = openers.erase(it);
    else ++it;
  }
}

int running_openers() { return static_cast<int>(openers.size()); }
