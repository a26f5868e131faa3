// One process's reader, which every door shares the shape of: the process's runtime (the one
// libmonrd keeps for every door of the process, made on first use with the first settings given),
// and the input formats and locales the door has opened, kept for the life of the process so that
// a door resolves a name once.
//
// Safe from many threads: the lookups take a lock of their own, the reads none (the runtime's
// reads are safe from many threads). The pointers handed out stay valid until the process ends.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "monrd/monrd.h"

namespace monrd::service {

class ProcessReader {
public:
    // The process's one reader, made on the first call and never destroyed: threads may still
    // read while the process shuts down.
    static ProcessReader &instance();

    // The runtime's settings, until it is made; throws monrd::Error once it is.
    void configure(const Options &options);
    bool runtime_made() const;

    // Made with the settings on the first call; throws monrd::Error when it cannot be (the next
    // call tries again).
    const Runtime &runtime();

    // Opened once per name: "NLMNLEUR12.2", "de_DE.UTF-8".
    const InputFormat &input_format(std::string_view name);
    const Locale &locale(std::string_view name);

    ProcessReader(const ProcessReader &) = delete;
    ProcessReader &operator=(const ProcessReader &) = delete;

private:
    ProcessReader();
    ~ProcessReader();
    struct Caches;
    mutable std::mutex mutex_;  // the caches, never held while a locale is opened
    std::mutex opening_;        // one locale opened at a time (it may be compiled, for seconds)
    std::unique_ptr<Caches> caches_;
};

}  // namespace monrd::service
