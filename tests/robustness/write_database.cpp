// Writes database.bin in the working folder through the program's own SaveEvents.
//   robustness_write_database due        one appointment due at this very minute, so a
//                                        program started there plays notify.wav at once
//   robustness_write_database future N   N appointments next year, none of them due
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "robustness/database_files.h"

int main(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "due")) {
    write_due_database(".");
  } else if (argc == 3 && !std::strcmp(argv[1], "future")) {
    write_future_database(".", std::atoi(argv[2]));
  } else {
    std::fprintf(stderr, "usage: %s due | future N\n", argv[0]);
    return 2;
  }
  return 0;
}
