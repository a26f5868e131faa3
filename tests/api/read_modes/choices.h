// The choices a generated amount is made of, taken either from a fuzzer's bytes or from a seeded
// generator, so that the same generator code runs under libFuzzer and in the ctest sample.
//
// A byte stream gives one byte per choice of up to 256 options and two (low byte first) for more,
// each taken modulo the number of options; past its end every byte reads as 0. The generator is
// written so that 0 is always the plain option: a short input makes a short, simple amount, and
// no choice loops on zeros. A seeded stream records the bytes that would make a byte stream
// choose the same, so that any seeded case can be kept as a fuzzer input.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace monrd::property {

class Choices {
public:
    explicit Choices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    explicit Choices(std::uint64_t seed) : random_(seed), seeded_(true) {}

    // One of n options, 0 to n - 1; n of 0 or 1 takes nothing from the stream.
    unsigned below(unsigned n)
    {
        if (n <= 1)
            return 0;
        unsigned v;
        if (seeded_) {
            v = static_cast<unsigned>(std::uniform_int_distribution<unsigned>(0, n - 1)(random_));
            replay_.push_back(static_cast<std::uint8_t>(v & 0xFF));
            if (n > 256)
                replay_.push_back(static_cast<std::uint8_t>(v >> 8));
            return v;
        }
        v = next_byte();
        if (n > 256)
            v |= static_cast<unsigned>(next_byte()) << 8;
        return v % n;
    }

    // True about once in n; false on a zero byte, so that the end of a fuzzer input adds nothing.
    bool one_in(unsigned n) { return below(n) == n - 1; }

    // An option by weight: below(sum of weights), then the option whose share holds it. The first
    // option should be the plain one.
    template <std::size_t N>
    unsigned weighted(const unsigned (&weights)[N])
    {
        unsigned total = 0;
        for (unsigned w : weights)
            total += w;
        unsigned v = below(total);
        for (unsigned i = 0; i < N; ++i) {
            if (v < weights[i])
                return i;
            v -= weights[i];
        }
        return N - 1;
    }

    template <class T>
    const T &one_of(std::span<const T> options)
    {
        return options[below(static_cast<unsigned>(options.size()))];
    }
    template <class T, std::size_t N>
    const T &one_of(const T (&options)[N])
    {
        return options[below(static_cast<unsigned>(N))];
    }

    // The bytes that make a byte stream choose what this seeded stream chose.
    const std::vector<std::uint8_t> &replay() const { return replay_; }

private:
    std::uint8_t next_byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::mt19937_64 random_;
    bool seeded_ = false;
    std::vector<std::uint8_t> replay_;
};

}  // namespace monrd::property
