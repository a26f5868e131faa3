// Watching what a read asks of the host, for explanations. Tracing routines stand in the slots
// of wzsxglc (4/84) and wzifmn (0/305); they call the runtime's own service and, when the calling
// thread has a trace open, record the call. With no trace open they only pass the call on.
#pragma once

#include <vector>

#include "monrd/monrd.h"
#include "host/host_block.h"

namespace monrd::detail {

struct Trace {
    std::vector<Explanation::Convention> conventions;
    std::vector<Explanation::NumericCall> numeric_calls;
    bool incomplete = false;  // a record could not be kept (no memory)
};

// Puts the tracing routines into host's slots; harmless to repeat.
void install_tracing(HostBlock &host);

// Records this thread's host calls into trace while it lives.
class TraceScope {
public:
    explicit TraceScope(Trace &trace);
    ~TraceScope();
    TraceScope(const TraceScope &) = delete;
    TraceScope &operator=(const TraceScope &) = delete;

private:
    Trace *previous_;
};

// The lconv member a locale item stands for ("mon_decimal_point" for 157), or "" for none.
std::string_view item_member(int item) noexcept;

}  // namespace monrd::detail
