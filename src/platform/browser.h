// Opening a web address in the desktop's browser without waiting for it.
#pragma once

#include <string>

// Starts the opener program (the settings' opener: PENNUZZO_OPENER, default "xdg-open") with
// the address as its one argument, directly and never through a shell. Only http:// and https:// addresses
// are opened; anything else is refused with one line on stderr. Returns whether it started.
bool open_url(const std::string& url);

// Collects openers that have finished, so none is left a zombie; cheap when none runs.
void reap_finished_openers();

// How many openers are still running (tests).
int running_openers();
