// A door's edge: the host that calls a door (a database, an interpreter) is C, and nothing thrown
// may unwind into its frames. A door runs each body through caught(), which turns whatever was
// thrown into a record the door reports in its own way (an SQL error, SQLITE_NOMEM). The message
// is copied into the record: it outlives the exception, and making it allocates nothing.
#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <string_view>

#include "monrd/monrd.h"

namespace monrd::service {

struct Caught {
    enum Kind { none, unknown_input_format, error, out_of_memory, internal } kind = none;
    char message[768] = {};  // the API's message as it stands, cut to fit

    explicit operator bool() const noexcept { return kind != none; }
    void set(Kind k, std::string_view text) noexcept
    {
        kind = k;
        std::size_t n = text.size() < sizeof message - 1 ? text.size() : sizeof message - 1;
        text.copy(message, n);
        message[n] = '\0';
    }
};

template <class Body>
Caught caught(Body &&body) noexcept
{
    Caught c;
    try {
        body();
    } catch (const UnknownInputFormat &e) {
        c.set(Caught::unknown_input_format, e.what());
    } catch (const Error &e) {
        c.set(Caught::error, e.what());
    } catch (const std::bad_alloc &) {
        c.set(Caught::out_of_memory, "out of memory");
    } catch (const std::exception &e) {
        c.set(Caught::internal, e.what());
    } catch (...) {
        c.set(Caught::internal, "monrd: an unexpected failure");
    }
    return c;
}

}  // namespace monrd::service
