// Watching what a read asks of the host, for explanations. Tracing routines stand in the slots
// of wzsxglc (4/84) and wzifmn (0/305) and in the transcoder object's routine (T+32); they call
// the runtime's own service and, when the calling thread has a trace open, record the call. With
// no trace open they only pass the call on.
//
// A thread may instead have a probe open: then the locale conventions a read asks for are the
// probe's own, and only the first text handed to the numeric reader is kept. Probe reads show
// what an input format does to a text it is given (see symbol_probe.h).
#pragma once

#include <cstddef>
#include <vector>

#include "contract/services.h"
#include "host/host_block.h"
#include "monrd/monrd.h"

namespace monrd::detail {

struct Trace {
    std::vector<Explanation::Convention> conventions;
    std::vector<Explanation::NumericCall> numeric_calls;
    std::vector<Explanation::TranscoderCall> transcoder_calls;
    bool incomplete = false;  // a record could not be kept (no memory)
};

// The conventions of a probe locale: no thousands separator, no signs, sign position 1, and a
// decimal point of one byte chosen per probe. The first numeric reader text is kept here.
struct Probe {
    static constexpr std::size_t kTextRoom = 64;

    explicit Probe(unsigned char decimal_point) noexcept;

    lcitem decimal_point{};
    lcitem empty{};
    lcitem sign_position{};

    int reader_calls = 0;
    std::size_t first_length = 0;
    char first_text[kTextRoom] = {};
};

// Puts the tracing routines into host's slots and transcoder object; harmless to repeat.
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

// Serves this thread's locale conventions from probe while it lives; nothing is traced.
class ProbeScope {
public:
    explicit ProbeScope(Probe &probe);
    ~ProbeScope();
    ProbeScope(const ProbeScope &) = delete;
    ProbeScope &operator=(const ProbeScope &) = delete;

private:
    Trace *trace_;
    Probe *previous_;
};

// The lconv member a locale item stands for ("mon_decimal_point" for 157), or "" for none.
std::string_view item_member(int item) noexcept;

}  // namespace monrd::detail
