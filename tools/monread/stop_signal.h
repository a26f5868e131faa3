// SIGINT, SIGTERM and SIGHUP end a run between rows rather than inside one: the handler only
// notes the signal, and the loops that read look at it after each row or line and when a read is
// interrupted (the handlers are set without SA_RESTART, so a read waiting on a pipe returns).
// A second signal ends the process at once, as though none had been caught.
#pragma once

#include <csignal>

namespace monread {

// Installs the handlers; call once, before the first read.
void catch_stop_signals();

// The signal that asked the run to stop, or 0.
inline volatile std::sig_atomic_t stop_signal_number = 0;
inline int stop_signal() noexcept { return stop_signal_number; }

// "SIGINT", "SIGTERM" or "SIGHUP".
const char *stop_signal_name(int signal) noexcept;

// The exit status of a run a signal stopped.
constexpr int stopped_status(int signal) noexcept { return 128 + signal; }

}  // namespace monread
