#include "service/process_reader.h"

#include <functional>
#include <unordered_map>

namespace monrd::service {
namespace {

// Lookups by a string_view key without making a string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>{}(text);
    }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

}  // namespace

// Node-based: the values keep their addresses while the maps grow.
struct ProcessReader::Caches {
    TextMap<InputFormat> formats;
    TextMap<Locale> locales;
};

ProcessReader::ProcessReader() : caches_(std::make_unique<Caches>()) {}
ProcessReader::~ProcessReader() = default;

ProcessReader &ProcessReader::instance()
{
    static ProcessReader *reader = new ProcessReader;
    return *reader;
}

void ProcessReader::configure(const Options &options) { configure_process_runtime(options); }

bool ProcessReader::runtime_made() const { return process_runtime_made(); }

const Runtime &ProcessReader::runtime() { return process_runtime(); }

const InputFormat &ProcessReader::input_format(std::string_view name)
{
    const Runtime &rt = runtime();
    std::lock_guard lock(mutex_);
    auto it = caches_->formats.find(name);
    if (it == caches_->formats.end())
        it = caches_->formats.emplace(std::string(name), rt.input_format(name)).first;
    return it->second;
}

const Locale &ProcessReader::locale(std::string_view name)
{
    const Runtime &rt = runtime();
    auto cached = [&]() -> const Locale * {
        std::lock_guard lock(mutex_);
        auto it = caches_->locales.find(name);
        return it != caches_->locales.end() ? &it->second : nullptr;
    };
    if (const Locale *found = cached())
        return *found;
    // Opening may take seconds (a compile on first use) and tell the door so: the caches stay
    // free meanwhile, for the door's other threads.
    std::lock_guard opening(opening_);
    if (const Locale *found = cached())
        return *found;
    Locale opened = rt.locale(name);
    std::lock_guard lock(mutex_);
    return caches_->locales.emplace(std::string(name), opened).first->second;
}

}  // namespace monrd::service
