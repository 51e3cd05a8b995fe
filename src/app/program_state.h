// The program's state as a fresh start has it, for tests that run one case after another in
// one process.
#pragma once

// Home screen, sound on, no events, every screen's state new, no input pending, the clock
// and the desktop pointer unpinned, no particles. What start-up loaded stays: the textures,
// the question bank, the effects' descriptions, the audio device.
void reset_program_state();
