// Faults put into our runtime's host for the fault-injection tests: locale items served from a
// script (any of them failing), a transcoder that fails on a chosen call, a wzifmn that fails
// after storing what the script says. Each replaces one routine of a HostBlock; the routines
// are plain C-linkage functions, so their state is the test's, one fault at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contract/gcb_layout.h"
#include "contract/ifmcall.h"
#include "contract/services.h"
#include "host/host_block.h"

namespace monrd::test {

// One read with every field of the record left for the test to look at.
struct RecordAfter {
    int32_t status;
    uint64_t bits;
    int32_t d;
    int32_t resultlen;
    double value() const { return std::bit_cast<double>(bits); }
    bool modules_missing() const { return bits == MONRD_MISSING_BITS; }
};

constexpr uint64_t kResultBefore = 0x0123456789ABCDEFull;
constexpr int32_t kResultlenBefore = -7;

inline RecordAfter read_record(int32_t (*routine)(ifmcall *), std::string_view field, uint64_t locale, int32_t d = 2)
{
    double result = std::bit_cast<double>(kResultBefore);
    ifmcall call = {};
    call.w = static_cast<int32_t>(field.size() < 32 ? field.size() : 32);
    call.d = d;
    call.text = field.data();
    call.textlen = static_cast<int32_t>(field.size());
    call.result = &result;
    call.resultlen = kResultlenBefore;
    call.locale = locale;
    int32_t status = routine(&call);
    return {status, std::bit_cast<uint64_t>(result), call.d, call.resultlen};
}

// Locale items from a script: text per item, or no entry for a query that fails.
class ScriptedLocale {
public:
    explicit ScriptedLocale(HostBlock &host) : host_(host)
    {
        current_ = this;
        host_.set_slot(wzsxglc_vector, wzsxglc_slot, reinterpret_cast<HostBlock::Routine>(&serve));
    }
    ~ScriptedLocale()
    {
        host_.set_slot(wzsxglc_vector, wzsxglc_slot, saved_);
        current_ = nullptr;
    }
    ScriptedLocale(const ScriptedLocale &) = delete;
    ScriptedLocale &operator=(const ScriptedLocale &) = delete;

    void set(int32_t item, std::string_view text)
    {
        auto record = std::make_unique<std::byte[]>(offsetof(lcitem, text) + text.size() + 1);
        auto length = static_cast<int32_t>(text.size());
        std::memcpy(record.get() + offsetof(lcitem, length), &length, sizeof length);
        std::memcpy(record.get() + offsetof(lcitem, text), text.data(), text.size());
        records_[item] = std::move(record);
    }
    void fail(int32_t item) { records_.erase(item); }

private:
    static int32_t serve(uint64_t, int32_t item, const lcitem **out)
    {
        auto it = current_->records_.find(item);
        if (it == current_->records_.end())
            return 3;  // not found
        *out = reinterpret_cast<const lcitem *>(it->second.get());
        return 0;
    }

    static inline ScriptedLocale *current_ = nullptr;
    HostBlock &host_;
    HostBlock::Routine saved_ = host_.slot(wzsxglc_vector, wzsxglc_slot);
    std::map<int32_t, std::unique_ptr<std::byte[]>> records_;
};

// The host's transcoder, failing on call fail_on (counted from 1 per reset(); 0: every call).
// A failing call leaves junk at the write position and in the count, as a host may.
class FailingTranscoder {
public:
    FailingTranscoder(HostBlock &host, int fail_on) : fail_on_(fail_on)
    {
        current_ = this;
        routine_slot_ = static_cast<unsigned char *>(host.transcoder_object()) + XCODE_T_ROUTINE;
        std::memcpy(&original_, routine_slot_, sizeof original_);
        host_transcode_fn replacement = &transcode;
        std::memcpy(routine_slot_, &replacement, sizeof replacement);
    }
    ~FailingTranscoder()
    {
        std::memcpy(routine_slot_, &original_, sizeof original_);
        current_ = nullptr;
    }
    FailingTranscoder(const FailingTranscoder &) = delete;
    FailingTranscoder &operator=(const FailingTranscoder &) = delete;

    void reset() { calls_ = 0; }
    int calls() const { return calls_; }

private:
    static int32_t transcode(void *t, const uint16_t *unit, int64_t bytes, char *out, int64_t three, int64_t *room,
                             int64_t zero)
    {
        FailingTranscoder &self = *current_;
        ++self.calls_;
        if (self.fail_on_ == 0 || self.calls_ == self.fail_on_) {
            std::memset(out, 0xEE, static_cast<size_t>(*room));
            *room = 77;
            return 1;
        }
        return self.original_(t, unit, bytes, out, three, room, zero);
    }

    static inline FailingTranscoder *current_ = nullptr;
    int fail_on_;
    int calls_ = 0;
    unsigned char *routine_slot_;
    host_transcode_fn original_;
};

// wzifmn failing on every call, after storing the bits given for that call (if any).
class FailingWzifmn {
public:
    static constexpr int32_t kFirstStatus = 0x71;  // call n returns kFirstStatus + n - 1

    FailingWzifmn(HostBlock &host, std::optional<uint64_t> first, std::optional<uint64_t> second)
        : host_(host), stores_{first, second}
    {
        current_ = this;
        host_.set_slot(wzifmn_vector, wzifmn_slot, reinterpret_cast<HostBlock::Routine>(&read));
    }
    ~FailingWzifmn()
    {
        host_.set_slot(wzifmn_vector, wzifmn_slot, saved_);
        current_ = nullptr;
    }
    FailingWzifmn(const FailingWzifmn &) = delete;
    FailingWzifmn &operator=(const FailingWzifmn &) = delete;

    void reset() { calls_ = 0; }
    int calls() const { return calls_; }

private:
    static int32_t read(ifmcall *call)
    {
        FailingWzifmn &self = *current_;
        int n = self.calls_++;
        if (n < 2 && self.stores_[n])
            std::memcpy(call->result, &*self.stores_[n], sizeof(uint64_t));
        return kFirstStatus + n;
    }

    static inline FailingWzifmn *current_ = nullptr;
    HostBlock &host_;
    HostBlock::Routine saved_ = host_.slot(wzifmn_vector, wzifmn_slot);
    std::optional<uint64_t> stores_[2];
    int calls_ = 0;
};

}  // namespace monrd::test
