// One row's fields, end to end in one buffer, each after its length. A row of many short fields
// then costs a byte or two a field beyond its bytes, where a view or an end kept per field would
// cost 8 to 16 (a row of 16 M empty fields: 16 MB, not 400). Fields are read in order, which is
// how a row is matched against the header and written back.
//
// A length is written seven bits a byte, the lowest first, with the high bit set on every byte
// but the last: 1 byte below 128, 2 below 16384, 3 below 2 MiB.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace monread {

class CsvFields {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        iterator() = default;
        std::string_view operator*() const { return field_at(at_).text; }
        iterator &operator++()
        {
            at_ = field_at(at_).next;
            return *this;
        }
        iterator operator++(int)
        {
            iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const iterator &) const = default;

    private:
        friend class CsvFields;
        explicit iterator(const unsigned char *at) : at_(at) {}
        const unsigned char *at_ = nullptr;  // the length of the field, then its bytes
    };

    void append(std::string_view field)
    {
        unsigned char length[(sizeof(std::size_t) * 8 + 6) / 7];
        std::size_t used = 0;
        std::size_t size = field.size();
        for (; size >= 0x80; size >>= 7)
            length[used++] = static_cast<unsigned char>(0x80 | (size & 0x7F));
        length[used++] = static_cast<unsigned char>(size);
        bytes_.append(reinterpret_cast<const char *>(length), used);
        if (!field.empty())  // an empty field may come without bytes to point at
            bytes_.append(field);
        ++count_;
        field_bytes_ += field.size();
    }
    void clear() noexcept
    {
        bytes_.clear();
        count_ = 0;
        field_bytes_ = 0;
    }

    std::size_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }
    std::size_t field_bytes() const noexcept { return field_bytes_; }  // the fields' own, no lengths

    iterator begin() const noexcept { return iterator(data()); }
    iterator end() const noexcept { return iterator(data() + bytes_.size()); }

private:
    struct Field {
        std::string_view text;
        const unsigned char *next;
    };
    // Only ever called on a length append() wrote, so the length ends within its bytes.
    static Field field_at(const unsigned char *at)
    {
        std::size_t size = 0;
        for (unsigned shift = 0;; shift += 7) {
            unsigned char b = *at++;
            size |= std::size_t{b & 0x7Fu} << shift;
            if ((b & 0x80) == 0)
                break;
        }
        return {std::string_view(reinterpret_cast<const char *>(at), size), at + size};
    }
    const unsigned char *data() const noexcept { return reinterpret_cast<const unsigned char *>(bytes_.data()); }

    std::string bytes_;
    std::size_t count_ = 0;
    std::size_t field_bytes_ = 0;
};

}  // namespace monread
