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

class FieldBatch {
public:
    // values: a list or tuple, or a contiguous 1-D numpy array of str ("U"), bytes ("S") or
    // objects. Elements are str (read as UTF-8), bytes (as they are), or missing: None, a float
    // NaN, or anything is_missing(element) calls missing (pandas.NA, NaT). Anything else is a
    // TypeError naming the element. Called with the GIL held; a "U" array's text is converted
    // without it, on up to `threads` threads (objects need the interpreter, one at a time).
    FieldBatch(py::handle values, py::handle is_missing, std::size_t threads = 1);

    std::size_t size() const noexcept { return fields_.size(); }
    // Missing elements are empty views here; absent() marks them.
    std::span<const std::string_view> fields() const noexcept { return fields_; }
    bool absent(std::size_t i) const noexcept { return absent_[i] != 0; }

private:
    void take_unicode_array(py::handle array, std::size_t threads);
    void take_bytes_array(py::handle array);
    void take_objects(py::handle values, py::handle is_missing);

    std::vector<std::string_view> fields_;
    std::vector<std::uint8_t> absent_;
    std::unique_ptr<char[]> utf8_;  // a "U" array's text, converted from UTF-32
    py::object owned_;   // what the views point into, kept alive and out of other threads' reach
};

// One str or bytes field, for explain; TypeError for anything else.
std::string field_bytes(py::handle value);

}  // namespace monrd::python
