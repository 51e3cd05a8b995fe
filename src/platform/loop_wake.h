// Wakes the frame loop's wait from a signal handler or another thread: a byte in a pipe that
// the wait polls beside the X connections, so a wait may be long and still end at once when
// a termination signal or a desktop notification's answer comes.
#pragma once

// Async-signal-safe; does nothing when the pipe could not be made.
void wake_frame_loop();
// The pipe's read end, for a poll; -1 without one.
int frame_loop_wake_fd();
// Empties the pipe after the poll saw it.
void drain_frame_loop_wake();
