// Ending on a termination signal even when the frame thread cannot: stuck in a call to an X
// server that does not answer (stopped, say), it would never see the request. Past a short
// grace, a thread of its own runs the exit instead; nothing the exit does needs X.
#pragma once

// Starts the watching thread. Call first thing, before the signal handlers are installed.
void start_quit_watch();
// From a signal handler (async-signal-safe): the program was asked to end.
void quit_signal_arrived();
// The event loop runs: from now on a frame thread that does not end within the grace is
// taken for stuck. (Before it, the start-up ends the program itself once it reaches the loop.)
void note_event_loop_running();
// Ends the program with status 0 through exit(), once: a second caller (the frame thread
// waking after the watcher took over) waits for the end instead.
[[noreturn]] void end_program();
// Registered as an exit handler just after the toolkit's own (which closes the X connection,
// waiting on the server), so that it runs after the program's handlers and before that one:
// the program's own exit work is done. Ends the process at once when the watcher runs the exit.
void note_exit_work_done();
