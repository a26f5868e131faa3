// Python values as the fields of one batch read: byte views that stay valid, without the GIL,
// for as long as the batch lives.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace monrd::python {

namespace py = pybind11;

// Where one reading thread keeps the views of its current block of a numpy str or bytes array.
struct FieldScratch {
    std::vector<std::string_view> views;
    std::unique_ptr<char[]> text;  // a "U" block's text, converted from UTF-32
    std::size_t capacity = 0;
};

class FieldBatch {
public:
    // values: a list or tuple, or a contiguous 1-D numpy array of str ("U"), bytes ("S") or
    // objects. Elements are str (read as UTF-8), bytes (as they are), or missing: None, a float
    // NaN, or anything is_missing(element) calls missing (pandas.NA, NaT). Anything else is a
    // TypeError naming the element. Called with the GIL held: objects need the interpreter, so
    // their texts are taken out here, one after the other.
    FieldBatch(py::handle values, py::handle is_missing);

    std::size_t size() const noexcept { return size_; }
    // The fields [begin, begin + count) as byte views, valid until scratch is used again. A
    // numpy array's are made here, block by block, so that any number of threads can make
    // their own at once without the GIL and no view of the whole array is ever stored. A "U"
    // field that is not valid Unicode is a ValueError naming it. Missing elements are empty
    // views here; absent() marks them.
    std::span<const std::string_view> block(std::size_t begin, std::size_t count,
                                            FieldScratch &scratch) const;
    bool absent(std::size_t i) const noexcept { return !absent_.empty() && absent_[i] != 0; }

private:
    enum class Kind : std::uint8_t { objects, unicode, bytes };

    void take_array(py::handle array, Kind kind);
    void take_objects(py::handle values, py::handle is_missing);
    std::span<const std::string_view> unicode_block(std::size_t begin, std::size_t count,
                                                    FieldScratch &scratch) const;

    Kind kind_ = Kind::objects;
    std::size_t size_ = 0;
    const char *data_ = nullptr;  // a numpy array's elements, each itemsize_ bytes
    std::size_t itemsize_ = 0;
    std::vector<std::string_view> fields_;  // objects only
    std::vector<std::uint8_t> absent_;      // objects only; empty for an array
    py::object owned_;   // what the views point into, kept alive and out of other threads' reach
};

// One str or bytes field, for explain; TypeError for anything else.
std::string field_bytes(py::handle value);

}  // namespace monrd::python
