// The routines this runtime puts in the GCB's vector slots. Each has the signature of the
// service whose slot it fills (contract/services.h), because the modules' stubs jump to it with the
// caller's arguments untouched; the C++ side of each lives in its own file.
#pragma once

#include <cstdint>

#include "contract/ifmcall.h"
#include "contract/services.h"

extern "C" {

// One routine per line of the service list, monrd_host_<name>, in its own file: wzsxglc in
// locale_store.cpp (items 155..169 of a locale handle), wzifmn in standard_numeric.cpp,
// wzrlchr in integer_reader.cpp (strict decimal text to a 64-bit integer), xexit in
// fatal_exit.cpp ("fatal error CODE" on stderr, then the process ends; it never returns),
// zfmmiss in missing_value.cpp (the host's missing value through call->result).
#define HOST_SERVICE(name, vector, slot, result, parameters) result monrd_host_##name parameters;
#include "contract/services.def"
#undef HOST_SERVICE

// Every other slot (unexpected_service.S): moves the selector from %rax to the first argument
// and jumps to monrd_unexpected_service, which reports it and fails.
void monrd_unexpected_service_entry();
std::int32_t monrd_unexpected_service(std::uint64_t selector);

}  // extern "C"

namespace monrd {

// Status of a slot that no service fills.
inline constexpr std::int32_t kUnexpectedServiceStatus = -1;

}  // namespace monrd
