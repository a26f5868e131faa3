#include "stop_signal.h"

#include <signal.h>

namespace monread {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first signal is the one kept: the exit status and the message name it.
extern "C" void note_stop_signal(int signal)
{
    if (stop_signal_number == 0)
        stop_signal_number = signal;
}

}  // namespace

void catch_stop_signals()
{
    struct sigaction action {};
    action.sa_handler = note_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int s : kStopSignals)
        sigaddset(&action.sa_mask, s);  // one handler at a time
    // No SA_RESTART: a blocking read returns EINTR. SA_RESETHAND: the second signal is not caught.
    action.sa_flags = SA_RESETHAND;
    for (int s : kStopSignals) {
        struct sigaction old {};
        // A signal ignored when monread started (nohup, a background job) stays ignored.
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(s, &action, nullptr);
    }
}

const char *stop_signal_name(int signal) noexcept
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    }
    return "a signal";
}

}  // namespace monread
