// Memory laid out so that a stray access cannot go unseen: bytes with canaries on both sides,
// all in one heap block of exactly that size. AddressSanitizer reports an access past the
// canaries; the canaries, compared after the call, show a write just outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace monrd::fuzz {

class Guarded {
public:
    static constexpr size_t kCanary = 32;
    static constexpr unsigned char kCanaryByte = 0xC5;

    explicit Guarded(size_t size) : size_(size), block_(std::make_unique<unsigned char[]>(size + 2 * kCanary))
    {
        std::memset(block_.get(), kCanaryByte, size + 2 * kCanary);
    }

    unsigned char *data() { return block_.get() + kCanary; }
    size_t size() const { return size_; }

    bool canaries_intact() const
    {
        for (size_t i = 0; i < kCanary; i++)
            if (block_[i] != kCanaryByte || block_[kCanary + size_ + i] != kCanaryByte)
                return false;
        return true;
    }

private:
    size_t size_;
    std::unique_ptr<unsigned char[]> block_;
};

// A copy of bytes in a heap block of exactly their length (no byte more), for fields a routine
// may only read: AddressSanitizer sees a read past the end, and same() shows a write.
class ExactBytes {
public:
    explicit ExactBytes(std::span<const uint8_t> bytes)
        : size_(bytes.size()), block_(std::make_unique<unsigned char[]>(bytes.size())), original_(bytes)
    {
        if (size_ != 0)
            std::memcpy(block_.get(), bytes.data(), size_);
    }

    char *data() { return reinterpret_cast<char *>(block_.get()); }
    size_t size() const { return size_; }
    bool same() const { return size_ == 0 || std::memcmp(block_.get(), original_.data(), size_) == 0; }

private:
    size_t size_;
    std::unique_ptr<unsigned char[]> block_;
    std::span<const uint8_t> original_;
};

// The fuzzer's bytes, read from the front; past the end every byte reads as 0.
class Input {
public:
    explicit Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int8_t signed_byte() { return static_cast<int8_t>(byte()); }
    int32_t int32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= static_cast<uint32_t>(byte()) << (8 * i);
        return static_cast<int32_t>(v);
    }
    std::span<const uint8_t> take(size_t n)
    {
        size_t k = n < size_ - at_ ? n : size_ - at_;
        std::span<const uint8_t> out(data_ + at_, k);
        at_ += k;
        return out;
    }
    std::span<const uint8_t> rest(size_t at_most) { return take(at_most); }
    size_t left() const { return size_ - at_; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace monrd::fuzz
