/*
 * Turns Python text values into UTF-8 or raw byte views that block() hands out a range at a time.
 * The constructor, which needs the GIL, takes one of two paths. Lists, tuples and object arrays
 * are walked at once, their views and missing marks stored; str and bytes arrays just have their
 * buffer address and item size recorded, and block() works out views from these on demand. Such
 * views point into the array itself for bytes and into the caller's scratch for str. The reference
 * in owned_ keeps the source of the text alive. field_bytes stands apart and copies a single
 * value.
 */
#include "field_batch.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace monrd::python {
namespace {

// Appends code point c as UTF-8; false for a surrogate or a value beyond U+10FFFF.
bool append_utf8(std::uint32_t c, char *&out)
{
    // The caller must leave room for up to four bytes, as nothing here checks the end of the
    // buffer. U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Surrogates fall inside the three-byte range, so they have to be turned away before
        // anything is written; out is then unchanged.
        if (c >= 0xD800 && c <= 0xDFFF)
            return false;
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        return false;
    }
    return true;
}

std::string describe(py::handle value)
{
    // repr escapes a lone surrogate, so the message can be encoded even where the value itself
    // cannot.
    return std::string(py::str(py::repr(value)));
}

py::array contiguous_1d(py::handle values)
{
    auto array = py::reinterpret_borrow<py::array>(values);
    // Elements are later found as data + index * itemsize, which a slice would break: every second
    // item of a "U5" array lies 40 bytes apart, not 20. With one element or none the stride plays
    // no part.
    if (array.ndim() != 1 || (array.size() > 1 && array.strides(0) != array.itemsize()))
        throw py::value_error("fields: a numpy array must be contiguous and one-dimensional");
    return array;
}

}  // namespace

FieldBatch::FieldBatch(py::handle values, py::handle is_missing)
{
    // Arrays are told apart by dtype kind alone; the kinds U and S are read in place, while O
    // needs its elements visited under the GIL.
    if (py::isinstance<py::array>(values)) {
        char kind = py::reinterpret_borrow<py::array>(values).dtype().kind();
        if (kind == 'U')
            take_array(values, Kind::unicode);
        else if (kind == 'S')
            take_array(values, Kind::bytes);
        else if (kind == 'O')
            take_objects(values, is_missing);
        else
            throw py::type_error("fields: a numpy array of str, bytes or objects is wanted, not dtype " +
                             std::string(py::str(py::reinterpret_borrow<py::array>(values).dtype())));
        return;
    }
    if (PyList_Check(values.ptr()) || PyTuple_Check(values.ptr()))
        take_objects(values, is_missing);
    else
        throw py::type_error("fields: a list, tuple or numpy array is wanted, not " +
                         std::string(py::str(values.get_type().attr("__name__"))));
}

void FieldBatch::take_array(py::handle values, Kind kind)
{
    py::array array = contiguous_1d(values);
    // unicode_block reads the buffer directly as 32-bit integers, so swapped bytes would come out
    // as different code points.
    if (kind == Kind::unicode && array.dtype().byteorder() == '>')
        throw py::value_error("fields: a numpy str array in non-native byte order");
    kind_ = kind;
    size_ = static_cast<std::size_t>(array.size());
    data_ = static_cast<const char *>(array.data());
    itemsize_ = static_cast<std::size_t>(array.itemsize());
    // Holds a reference, not a copy: data_ points into this array's buffer.
    owned_ = array;
}

std::span<const std::string_view> FieldBatch::block(std::size_t begin, std::size_t count,
                                                    FieldScratch &scratch) const
{
    // The range must lie within size(); it is not checked here or on the other two paths.
    if (kind_ == Kind::objects)
        return std::span<const std::string_view>(fields_).subspan(begin, count);
    if (kind_ == Kind::unicode)
        return unicode_block(begin, count, scratch);
    scratch.views.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const char *text = data_ + (begin + k) * itemsize_;
        std::size_t length = itemsize_;
        // Only trailing NULs go: "12" in a five-byte item gives length 2, a NUL between other
        // bytes stays, and an item of nothing but NULs becomes an empty view.
        while (length > 0 && text[length - 1] == '\0')  // numpy pads with NULs
            --length;
        scratch.views[k] = std::string_view(text, length);
    }
    return scratch.views;
}

std::span<const std::string_view> FieldBatch::unicode_block(std::size_t begin, std::size_t count,
                                                            FieldScratch &scratch) const
{
    const std::size_t chars = itemsize_ / 4;
    // UTF-8 takes at most 4 bytes where UTF-32 takes 4: the block's text fits in its size.
    const std::size_t room = count * chars * 4 + 1;
    // The buffer grows but never shrinks, so later blocks of the same size reuse it. A full block
    // of 1024 "U5" fields needs 1024 * 5 * 4 + 1 = 20481 bytes; the extra one keeps the size above
    // zero for an empty block.
    if (scratch.capacity < room) {
        scratch.text = std::make_unique_for_overwrite<char[]>(room);
        scratch.capacity = room;
    }
    scratch.views.resize(count);
    const auto *base = reinterpret_cast<const std::uint32_t *>(data_);
    char *out = scratch.text.get();
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t *text = base + (begin + k) * chars;
        std::size_t length = chars;
        while (length > 0 && text[length - 1] == 0)  // numpy pads with NULs
            --length;
        // Texts are packed end to end, out running on from one field to the next. The buffer must
        // not be reallocated inside this loop, or the views already made would dangle.
        char *start = out;
        for (std::size_t c = 0; c < length; ++c)
            if (!append_utf8(text[c], out))
                throw py::value_error("field " + std::to_string(begin + k) +
                                      ": not valid Unicode (a surrogate or a code point beyond U+10FFFF)");
        scratch.views[k] = std::string_view(start, static_cast<std::size_t>(out - start));
    }
    return scratch.views;
}

void FieldBatch::take_objects(py::handle values, py::handle is_missing)
{
    // A list of our own holds every element: other threads may change the caller's list or
    // array while the batch is read without the GIL.
    py::list elements;
    if (PyList_Check(values.ptr()) || PyTuple_Check(values.ptr())) {
        elements = py::reinterpret_steal<py::list>(PySequence_List(values.ptr()));
        if (!elements)
            throw py::error_already_set();
    } else {
        py::array array = contiguous_1d(values);
        const auto n = static_cast<Py_ssize_t>(array.size());
        elements = py::reinterpret_steal<py::list>(PyList_New(n));
        if (!elements)
            throw py::error_already_set();
        auto *const *objects = static_cast<PyObject *const *>(array.data());
        for (Py_ssize_t i = 0; i < n; ++i) {
            // An object array may hold null slots; they are taken as None and so end up missing.
            PyObject *o = objects[i] != nullptr ? objects[i] : Py_None;
            // PyList_SET_ITEM takes over a reference, while the array keeps its own, so the list
            // needs one more.
            Py_INCREF(o);
            PyList_SET_ITEM(elements.ptr(), i, o);
        }
    }

    const auto n = static_cast<std::size_t>(PyList_GET_SIZE(elements.ptr()));
    size_ = n;
    fields_.resize(n);
    absent_.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        PyObject *o = PyList_GET_ITEM(elements.ptr(), static_cast<Py_ssize_t>(i));
        if (PyUnicode_Check(o)) {
            Py_ssize_t size = 0;
            const char *text = PyUnicode_AsUTF8AndSize(o, &size);  // kept by the str itself
            if (text == nullptr) {
                // The pending Python error has to be cleared before describe() calls back into the
                // interpreter.
                PyErr_Clear();
                throw py::value_error("field " + std::to_string(i) + ": " + describe(o) +
                                      " cannot be written as UTF-8");
            }
            fields_[i] = std::string_view(text, static_cast<std::size_t>(size));
        } else if (PyBytes_Check(o)) {
            fields_[i] = std::string_view(PyBytes_AS_STRING(o),
                                          static_cast<std::size_t>(PyBytes_GET_SIZE(o)));
        } else if (o == Py_None || (PyFloat_Check(o) && std::isnan(PyFloat_AS_DOUBLE(o)))) {
            // The view stays empty, so this mark is what tells a missing element from an empty
            // string.
            absent_[i] = 1;
        } else if (!is_missing.is_none() && py::reinterpret_borrow<py::object>(is_missing)(py::handle(o)).cast<bool>()) {
            // The callback is reached only by elements that are not str, bytes, None or a float
            // NaN; passing None for it turns this test off.
            absent_[i] = 1;
        } else {
            // Ordinary numbers land here too: 12.5 is refused unless is_missing claims it.
            throw py::type_error("field " + std::to_string(i) + ": str or bytes is wanted, not " +
                                 std::string(py::str(py::handle(o).get_type().attr("__name__"))) +
                                 " " + describe(o));
        }
    }
    // Moving the list does not move its elements, so the views into their text stay valid.
    owned_ = std::move(elements);
}

std::string field_bytes(py::handle value)
{
    if (PyUnicode_Check(value.ptr())) {
        Py_ssize_t size = 0;
        const char *text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
        // Python's own encoding error is passed on here, unlike in take_objects, which replaces it
        // with one naming the element.
        if (text == nullptr)
            throw py::error_already_set();
        // The bytes are copied, so the result does not depend on how long value lives.
        return std::string(text, static_cast<std::size_t>(size));
    }
    if (PyBytes_Check(value.ptr()))
        return std::string(PyBytes_AS_STRING(value.ptr()),
                           static_cast<std::size_t>(PyBytes_GET_SIZE(value.ptr())));
    throw py::type_error("field: str or bytes is wanted, not " +
                         std::string(py::str(value.get_type().attr("__name__"))));
}

}  // namespace monrd::python
