// Definitions of the home scene's shared flags.
#include "app/shared_state.h"

bool spawn_question = false;
bool spawn_laugh = false;
bool force_back_hm = false;
int n_notify = 0;
bool new_notify = false;
