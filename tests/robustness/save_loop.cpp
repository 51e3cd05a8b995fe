// Saving helper of the save-kill run: in its working folder it saves the new list and the old
// list in turn with the program's own store, forever, until it is killed. It writes one
// byte to stdout once the first save starts, so the killer can time from there.
#include <unistd.h>

#include "calendar/event_store.h"
#include "save_lists.h"

int main() {
  robustness::pin_save_clock();
  const std::list<Event> old_list = robustness::numbered_events('o', robustness::kOldCount);
  const std::list<Event> new_list = robustness::numbered_events('n', robustness::kNewCount);
  // Loaded first, as the program does: the file it then replaces is the one it knows, so no
  // save takes it for another program's and keeps a copy (those copies' names, dated by the
  // pinned clock, run out after some hundred kills, and every later save would fail).
  EventStore store;
  std::list<Event> on_disk;
  store.load(kDatabaseFile, on_disk);
  const char ready = 'r';
  if (::write(STDOUT_FILENO, &ready, 1) != 1) return 2;
  for (;;) {
    store.save(new_list);
    store.save(old_list);
  }
}
