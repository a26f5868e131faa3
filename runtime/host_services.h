// The routines this runtime puts in the GCB's vector slots. Each has the signature of the
// service whose slot it fills (host/services.h), because the modules' stubs jump to it with the
// caller's arguments untouched; the C++ side of each lives in its own file.
#pragma once

#include <cstdint>

#include "host/ifmcall.h"
#include "host/services.h"

extern "C" {

// 4/84 (locale_store.cpp): item 155..169 of a locale handle from open_locale.
std::int32_t monrd_host_wzsxglc(std::uint64_t locale, std::int32_t item, const lcitem **out);
// 0/305 (standard_numeric.cpp): monrd::read_standard_numeric on call->text, w, d.
std::int32_t monrd_host_wzifmn(ifmcall *call);
// 0/320 (integer_reader.cpp): strict decimal text to a 64-bit integer.
std::int32_t monrd_host_wzrlchr(const char *text, std::int32_t length, std::int32_t zero,
                                std::int32_t *position, std::int64_t *value);
// 39/4 (fatal_exit.cpp): "fatal error CODE" on stderr, then the process ends.
[[noreturn]] void monrd_host_xexit(std::int32_t code, std::int32_t zero);
// 39/186 (missing_value.cpp): the host's missing value through call->result.
std::int32_t monrd_host_zfmmiss(ifmcall *call);

// Every other slot (unexpected_service.S): moves the selector from %rax to the first argument
// and jumps to monrd_unexpected_service, which reports it and fails.
void monrd_unexpected_service_entry();
std::int32_t monrd_unexpected_service(std::uint64_t selector);

}  // extern "C"

namespace monrd {

// Status of a slot that no service fills.
inline constexpr std::int32_t kUnexpectedServiceStatus = -1;

}  // namespace monrd
