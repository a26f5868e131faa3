// The fake host's GCB and services. Every record a module may read is a heap block of exactly
// its size, so that AddressSanitizer sees any access past it.
#include "support/fake_host/fake_host.h"

#include <cerrno>
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contract/gcb_layout.h"
#include "host/host_block.h"
#include "host/host_services.h"

namespace monrd::fake {

// Two upper-case digits a byte, with a blank between bytes and none at the ends: the bytes 1F and
// 0A give "1F 0A". With n at 0 the result is empty and the pointer is not read.
std::string hex(const void *bytes, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto *p = static_cast<const unsigned char *>(bytes);
    std::string out;
    for (size_t i = 0; i < n; i++) {
        if (i > 0)
            out += ' ';
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Does not return, so code after a check that ends here may rely on what was checked. The flush
// comes first because abort need not write out buffered streams.
void fail(const char *what)
{
    std::fprintf(stderr, "\nhost rule broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

namespace {

constexpr int kVectors = HOST_VECTOR_COUNT;
constexpr int kSlots = HOST_SLOT_COUNT;
constexpr uint8_t kFlagSet = 0xA5;  // what a stub must clear before it reaches the host

// The values pass through C varargs, so a std::string has to be handed over as c_str(). Output
// past 511 characters is cut off, not overrun.
std::string format(const char *pattern, auto... values)
{
    char line[512];
    std::snprintf(line, sizeof line, pattern, values...);
    return line;
}

// The block starts zeroed, since make_unique value-initialises arrays. Asking for the exact size
// is what puts the end of the record at the end of the heap block.
std::unique_ptr<unsigned char[]> exact_block(size_t size) { return std::make_unique<unsigned char[]>(size); }

// Copies the address itself, not what it points to. memcpy makes this valid at offsets that are
// not aligned for a pointer.
void put(void *record, size_t offset, const void *pointer)
{
    std::memcpy(static_cast<unsigned char *>(record) + offset, &pointer, sizeof pointer);
}

// Gives the exact bit pattern, so that missing values, which are NaNs that compare unequal even to
// themselves, can still be told apart. The pointer must not be null.
uint64_t bits_of(const double *p)
{
    uint64_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return bits;
}

// Blocks kept for the process (never destroyed, so that they stay reachable to the end and
// LeakSanitizer does not count them).
std::vector<void *> &process_blocks()
{
    static auto *blocks = new std::vector<void *>;
    return *blocks;
}

}  // namespace

// What the service functions share. The constructor builds the blocks the GCB leads to, which last
// as long as the host; begin() resets the members of the call in progress, and the services fill
// in observed until end() hands it out.
struct FakeHost::State {
    // Lets the free service functions reach the public members a test sets, such as registering
    // and xexit_returns.
    FakeHost *self = nullptr;
    Options options;
    std::string encoding;
    std::unique_ptr<HostBlock> runtime;  // the runtime's transcoder, with Answers::Runtime
    void *runtime_transcoder = nullptr;
    host_transcode_fn runtime_transcode = nullptr;

    // These blocks hold raw addresses of one another, so none may be reallocated while a module
    // can still reach the GCB.
    std::unique_ptr<unsigned char[]> gcb, pidb, chartab, allocator, xcode_p, xcode_x, xcode_t;
    std::unique_ptr<void *[]> vectors;
    // One array of slots per vector. Growing the outer vector moves the owners but not the arrays,
    // so the addresses stored in vectors stay good.
    std::vector<std::unique_ptr<void *[]>> slots;
    std::unique_ptr<uint8_t[]> flags;
    std::unique_ptr<unsigned char[]> poison;  // what a failed query leaves in *out, when checking
    // Memory given out by fake_allocate and freed with the host; blocks kept by the keep_blocks
    // option go to process_blocks() instead.
    std::vector<void *> blocks;
    bool fail_allocation = false;

    // The call in progress.
    bool active = false;
    Scenario scenario;
    const ifmcall *caller = nullptr;
    const char *caller_text = nullptr;
    const double *caller_result = nullptr;
    // The caller's record as it was at begin(), against which later changes are judged.
    unsigned char snapshot[sizeof(ifmcall)] = {};
    WzifmnCheck check = WzifmnCheck::None;
    Observed observed;
    // Replaced by begin(), so an item pointer a module got in one call dangles in the next.
    std::unique_ptr<unsigned char[]> items[6];  // lcitem records, exactly sized
    int32_t first_w = 0;
    const char *first_text = nullptr;

    bool checking() const { return options.check_rules; }
    bool own() const { return options.answers == Answers::Own; }
    void record(std::string line)
    {
        if (options.record)
            observed.lines.push_back(std::move(line));
    }

    // The record's members a service sees, with the text and result said as where they point.
    std::string record_text(const ifmcall *call) const
    {
        // The caller's pointer is tested first, so a null text that the caller itself passed shows
        // as "caller's". Bytes are printed only for a width of 1 to 64, which keeps a bad w from
        // driving a long read.
        std::string text;
        if (call->text == caller_text)
            text = "caller's";
        else if (call->text == nullptr)
            text = "null";
        else if (call->w > 0 && call->w <= 64)
            text = "«" + hex(call->text, static_cast<size_t>(call->w)) + "»";
        else
            text = "elsewhere";
        std::string result = call->result == caller_result ? "caller's" : "elsewhere";
        // Every byte but the two pointers, so that a host byte changed shows too.
        unsigned char bytes[sizeof(ifmcall)];
        // Works on a copy because the two pointers are blanked in it: addresses vary between runs
        // and would make otherwise equal lines differ.
        std::memcpy(bytes, call, sizeof bytes);
        std::memset(bytes + offsetof(ifmcall, text), 0, sizeof(call->text));
        std::memset(bytes + offsetof(ifmcall, result), 0, sizeof(call->result));
        return format("w=%d d=%d textlen=%d text=%s result=%s resultlen=%d locale=%" PRIx64 " flags=%02X bytes=%s",
                      call->w, call->d, call->textlen, text.c_str(), result.c_str(), call->resultlen, call->locale,
                      call->flags, hex(bytes, sizeof bytes).c_str());
    }
};

namespace {

// The services get no argument that names their host, so they find it here. This is also why two
// hosts cannot exist at once.
FakeHost::State *g_state = nullptr;

FakeHost::State &state()
{
    if (g_state == nullptr) {
        std::fprintf(stderr, "fake host: a host service was called with no host in use\n");
        std::abort();
    }
    return *g_state;
}

// Each service first checks that the module's stub cleared its vector's flag byte, then sets it
// again for the next call.
FakeHost::State &enter_service(int vector, const char *stub_fault)
{
    // The flag is tested before it is set again; the other way round, a stub that forgot to clear
    // it could not be noticed. Setting it happens even with the checks off.
    FakeHost::State &s = state();
    if (s.checking()) {
        require(s.active, "a host service was called outside a call of a module routine");
        require(s.flags[vector] == 0, stub_fault);
    }
    s.flags[vector] = kFlagSet;
    return s;
}

// Copies bits, not a double, so that a NaN's payload arrives unchanged. It also notes the store in
// observed, which is how a test learns that a service wrote a result.
void store_bits(double *result, uint64_t bits)
{
    std::memcpy(result, &bits, sizeof bits);
    FakeHost::State &s = state();
    s.observed.last_stored_bits = bits;
    s.observed.stored = true;
}

// The record fields a module may change while a service runs are w, d, text, textlen and
// resultlen; every other byte is as the host filled it.
void check_record_during_service(const FakeHost::State &s, const ifmcall *call)
{
    const auto *now = reinterpret_cast<const unsigned char *>(call);
    for (size_t i = 0; i < sizeof(ifmcall); i++) {
        // Two stretches may differ from the snapshot: the start of the record up to host20, and
        // resultlen up to host40. The members between and after them must still hold the host's
        // bytes.
        bool borrowed = i < offsetof(ifmcall, host20) || (i >= offsetof(ifmcall, resultlen) && i < offsetof(ifmcall, host40));
        if (!borrowed && now[i] != s.snapshot[i])
            fail("a record byte outside w, d, text, textlen and resultlen changed before a host service");
    }
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The own numeric reader, bounded by w (1 to 32): 0 read, 2 not a number, 4 out of range.
// Implied decimals apply when no point is written.
int32_t read_decimal(const char *text, int32_t w, int32_t d, double *value)
{
    // Room for 32 characters and the terminator strtod needs; this is why w may not exceed 32.
    char copy[33];
    int32_t n = 0;
    int32_t start = 0;
    int32_t end = w;
    // Blanks are trimmed at both ends only. One between digits, as in "1 2", is refused by the
    // character test below.
    while (start < end && text[start] == ' ')
        start++;
    while (end > start && text[end - 1] == ' ')
        end--;
    if (start == end)
        return 2;  // no digits at all
    bool point = false;
    for (int32_t i = start; i < end; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!is_digit(c) && c != '.' && c != '+' && c != '-' && c != 'E' && c != 'e')
            return 2;  // strtod would take "inf", "nan" or hexadecimal: not a field's number
        point |= c == '.';
        copy[n++] = static_cast<char>(c);
    }
    copy[n] = 0;
    char *stop = nullptr;
    errno = 0;
    double v = std::strtod(copy, &stop);
    // strtod must use up the whole copy: for "1E" it stops after the "1", and the field is then
    // not a number.
    if (stop != copy + n || n == 0)
        return 2;
    // ERANGE is also set on underflow, where the value is zero or tiny; testing for infinity as
    // well leaves those as ordinary reads.
    if (errno == ERANGE && std::isinf(v))
        return 4;
    // With d at 2, "1234" becomes 12.34 while "12.34" stays as written. An exponent does not count
    // as a point, so "12E1" gives 120 / 100 = 1.2.
    if (!point && d > 0 && d <= 31)
        v /= std::pow(10.0, d);
    *value = v;
    return 0;
}

// The own integer reader: [sign] digits, the whole text.
int32_t read_integer(const char *text, int32_t length, int32_t *position, int64_t *value)
{
    // On a failure, position and value are left untouched. A length of zero or less ends as "no
    // digits" without a byte being read.
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    int32_t i = 0;
    bool negative = false;
    // The index moves past either sign, and only "-" sets the flag: "+5" gives 5, "-5" gives -5,
    // and a sign alone has no digits.
    if (i < length && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i >= length)
        return 1;  // no digits
    int64_t v = 0;
    for (; i < length; i++) {
        if (!is_digit(s[i]))
            return 1;
        // The limit leaves room for any last digit: 922337203685477579 times 10 plus 9 still fits,
        // so the line below cannot overflow.
        if (v > (INT64_MAX - 9) / 10)
            return 2;  // overflow
        v = v * 10 + (s[i] - '0');
    }
    *position = i;
    *value = negative ? -v : v;
    return 0;
}

std::unique_ptr<unsigned char[]> make_item(const std::string &text)
{
    // The text ends at its first NUL, as a NUL-terminated text does.
    size_t length = std::strlen(text.c_str());
    // For "abc" the block holds the header, three characters and the NUL, and ends there. The
    // length field says 3, as the NUL is not counted.
    size_t size = offsetof(lcitem, text) + length + 1;
    auto record = std::make_unique<unsigned char[]>(size);
    // The bytes ahead of the length get a non-zero filler, so a module that takes them for zero or
    // for the length goes visibly wrong.
    std::memset(record.get(), 0xB7, offsetof(lcitem, length));
    auto length32 = static_cast<int32_t>(length);
    std::memcpy(record.get() + offsetof(lcitem, length), &length32, sizeof length32);
    std::memcpy(record.get() + offsetof(lcitem, text), text.c_str(), length + 1);
    return record;
}

extern "C" int32_t fake_wzsxglc(uint64_t locale, int32_t item, const lcitem **out)
{
    FakeHost::State &s = enter_service(wzsxglc_vector, "wzsxglc: the stub did not clear flag byte 4");
    // n counts from 0 here, as it indexes kConventionItems, while the numeric services count from
    // 1. The check that n is below 6 has to precede that lookup.
    int n = s.observed.wzsxglc_calls++;
    s.observed.items_asked.push_back(item);
    if (s.checking()) {
        require(locale == s.caller->locale, "wzsxglc: the locale is not the record's");
        require(out != nullptr, "wzsxglc: no place for the item pointer");
        require(n < 6, "wzsxglc: more than six items asked for in one read");
        require(item == kConventionItems[n], "wzsxglc: items 157, 158, 160, 161, 168, 169 not asked for in order");
    }
    int32_t status;
    // Without own_items the real routine answers, yet the call is still checked and recorded like
    // the others.
    if (!s.scenario.own_items) {
        status = monrd_host_wzsxglc(locale, item, out);
    } else {
        // k is the item's place in the list and also its index in the scenario. An item not in the
        // list leaves k at 6, which the test below must rule out before it indexes.
        int k = 0;
        while (k < 6 && kConventionItems[k] != item)
            k++;
        if (k < 6 && s.scenario.items[k]) {
            if (out != nullptr)
                *out = reinterpret_cast<const lcitem *>(s.items[k].get());
            status = 0;
        } else {
            // A module that uses the record after a failure reads past a heap block.
            if (s.checking() && out != nullptr)
                *out = reinterpret_cast<const lcitem *>(s.poison.get());
            status = s.scenario.failed_query_status;
        }
    }
    // The text is shown only after a success, because after a failure the pointer may lead to the
    // one-byte poison block.
    std::string text = status == 0 && out != nullptr && *out != nullptr
                           ? hex((*out)->text, static_cast<size_t>((*out)->length))
                           : "-";
    s.record(format("wzsxglc locale=%" PRIx64 " item=%d out=%s -> %d text=%s", locale, item,
                    out == nullptr ? "null" : "given", status, text.c_str()));
    return status;
}

extern "C" int32_t fake_wzrlchr(const char *text, int32_t length, int32_t zero, int32_t *position, int64_t *value)
{
    FakeHost::State &s = enter_service(wzrlchr_vector, "wzrlchr: the stub did not clear flag byte 0");
    ++s.observed.wzrlchr_calls;
    if (s.checking()) {
        require(zero == 0 && position != nullptr && value != nullptr, "wzrlchr: arguments not as the interface has them");
        require(s.observed.wzrlchr_calls <= 2, "wzrlchr: called more than twice in one read");
        bool from_item = false;
        // Places 4 and 5 are items 168 and 169. The address is compared, not the characters, so an
        // equal copy of the text is refused, as is a length other than the record's own.
        for (int k = 4; k < 6; k++) {
            const unsigned char *record = s.items[k].get();
            int32_t record_length;
            std::memcpy(&record_length, record + offsetof(lcitem, length), sizeof record_length);
            if (s.scenario.items[k] && text == reinterpret_cast<const char *>(record + offsetof(lcitem, text)) &&
                length == record_length)
                from_item = true;
        }
        require(from_item, "wzrlchr: not given the text and length of item 168 or 169");
    }
    // For the log, a negative length is taken to mean text that ends at a NUL.
    std::string shown = text == nullptr ? "null" : hex(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
    int32_t status = s.own() ? read_integer(text, length, position, value)
                             : monrd_host_wzrlchr(text, length, zero, position, value);
    s.record(format("wzrlchr text=«%s» length=%d zero=%d position=%s value=%s -> %d value=%" PRId64, shown.c_str(),
                    length, zero, position ? "given" : "null", value ? "given" : "null", status,
                    status == 0 && value ? *value : 0));
    return status;
}

void check_comma_style(FakeHost::State &s, const ifmcall *call, const char *text, int n)
{
    // strchr also matches the terminator of the list, so a zero byte in the field would count as
    // found; the second half of the condition lets it through. The blank is in the list too, so
    // none may remain in the field.
    for (int32_t i = 0; i < call->w; i++)
        require(std::strchr(",$%) (", text[i]) == nullptr || text[i] == 0,
                "zifmcma: an ignored character or a \"(\" reached wzifmn");
    require(text[0] != '-', "zifmcma: a leading \"-\" reached wzifmn");
    // The first call's address and width are kept so that the second can be held to the same
    // bytes, at the same width or narrower, with no "-" anywhere in them.
    if (n == 1) {
        s.first_w = call->w;
        s.first_text = call->text;
    } else {
        require(call->text == s.first_text && call->w <= s.first_w,
                "zifmcma: the second wzifmn call is not on the first one's bytes");
        require(std::memchr(text, '-', static_cast<size_t>(call->w)) == nullptr,
                "zifmcma: a \"-\" reached the second wzifmn call");
    }
}

extern "C" int32_t fake_wzifmn(ifmcall *call)
{
    FakeHost::State &s = enter_service(wzifmn_vector, "wzifmn: the stub did not clear flag byte 0");
    // n is 1 on the first call of a read and 2 on the second; the checks, the kept texts and the
    // failure patterns below depend on it.
    int n = ++s.observed.wzifmn_calls;
    if (s.checking()) {
        require(call == s.caller, "wzifmn: not given the caller's record");
        require(n <= 2, "wzifmn: called more than twice in one read");
        require(call->w >= 1 && call->w <= 32, "wzifmn: w is not 1 to 32");
        require(call->text != nullptr, "wzifmn: no text");
        check_record_during_service(s, call);
    }
    // Built before any answer is given, so the line shows the record as the module passed it.
    std::string line = "wzifmn " + s.record_text(call);
    // Reading all w bytes is what lets AddressSanitizer check the module's work copy.
    char text[32] = {};
    // Tested again although the rules above cover it, because those apply only when checking is on
    // and the copy must stay within 32 bytes regardless.
    bool readable = call->text != nullptr && call->w >= 1 && call->w <= 32;
    if (readable) {
        std::memcpy(text, call->text, static_cast<size_t>(call->w));
        if (n <= 2)
            s.observed.wzifmn_texts[n - 1].assign(text, static_cast<size_t>(call->w));
    }
    if (s.checking() && s.check == WzifmnCheck::CommaStyle)
        check_comma_style(s, call, text, n);

    // The scenario decides first: a forced failure, then a forced value, and only then a real read
    // by the runtime or the own reader.
    const Scenario &sc = s.scenario;
    int32_t status = 0;
    bool failing = sc.numeric == Numeric::Fail || (sc.numeric == Numeric::FailFirst && n == 1);
    if (failing) {
        // An empty entry in failed_store means the failing call leaves the result alone. Calls
        // past the second have no entry and store a pattern that varies with n.
        std::optional<uint64_t> store = n <= 2 ? sc.failed_store[n - 1] : kFailedReadBits + static_cast<uint64_t>(n);
        if (store)
            store_bits(call->result, *store);
        // The status rises with the call: a failed_status of 5 gives 5, then 6, so a test can tell
        // which call's status the module passed on.
        status = sc.failed_status + n - 1;
    } else if (sc.numeric == Numeric::Store) {
        store_bits(call->result, sc.stored_bits);
    } else if (!s.own()) {
        status = monrd_host_wzifmn(call);
        // The runtime has already written the result; storing the same bits again only notes them
        // in observed.
        if (status == 0)
            store_bits(call->result, bits_of(call->result));
    } else if (!readable) {
        status = 2;
    } else {
        double value = 0;
        status = read_decimal(text, call->w, call->d, &value);
        if (status == 0) {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            store_bits(call->result, bits);
        }
    }
    s.observed.last_wzifmn_status = status;
    // The result is printed after failures as well, so it must point to a readable double in any
    // case.
    s.record(line + format(" -> %d result=%016" PRIX64, status, bits_of(call->result)));
    return status;
}

extern "C" int32_t fake_zfmmiss(ifmcall *call)
{
    FakeHost::State &s = enter_service(zfmmiss_vector, "zfmmiss: the stub did not clear flag byte 39");
    ++s.observed.zfmmiss_calls;
    s.observed.zfmmiss_d.push_back(call->d);
    if (s.checking()) {
        require(call == s.caller, "zfmmiss: not given the caller's record");
        require(call->d == 0, "zfmmiss: d is not 0");
        require(s.observed.zfmmiss_calls == 1, "zfmmiss: called more than once in one read");
        check_record_during_service(s, call);
    }
    // Taken before the result is written, like the line of wzifmn. A null result is allowed for
    // below: the own answer stores nothing and the log says "null".
    std::string line = "zfmmiss " + s.record_text(call);
    int32_t status;
    if (s.own()) {
        if (call->result != nullptr)
            store_bits(call->result, kOwnMissingBits);
        status = 0x77;  // ignored by the modules
    } else {
        status = monrd_host_zfmmiss(call);
    }
    line += call->result != nullptr ? format(" -> %d result=%016" PRIX64, status, bits_of(call->result))
                                    : format(" -> %d result=null", status);
    s.record(line);
    return status;
}

extern "C" void fake_xexit(int32_t code, int32_t zero)
{
    // Goes straight to state(), as no flag byte is tested or set for this service.
    FakeHost::State &s = state();
    s.record(format("xexit code=%d zero=%d", code, zero));
    // With xexit_returns set, the codes are noted and control goes back to the module, so a test
    // can look at what happens after the call.
    if (s.self->xexit_returns) {
        s.self->exits.push_back({code, zero});
        return;
    }
    if (s.own()) {
        std::fprintf(stderr, "xexit(%d)\n", code);
        fail("xexit: called, but nothing here may end the process");
    }
    monrd_host_xexit(code, zero);
}

// The constructor puts this in every slot first, so a slot that services.def does not claim ends
// the process with a message when called.
extern "C" void fake_unexpected() { fail("a host service outside the interface was called"); }

extern "C" void *fake_allocate(void *allocator, uint64_t size, uint64_t flags)
{
    FakeHost::State &s = state();
    if (s.checking()) {
        require(allocator == s.allocator.get(), "allocate: not given allocator object A");
        require(flags == HOST_ALLOC_FLAGS, "allocate: flags are not 0x2006");
        require(s.self->registering, "allocate: memory asked for outside family registration");
    }
    // The failure is used up here: this request gets null and the next one is served. The rules
    // above are checked even for a request that is going to fail.
    if (s.fail_allocation) {
        s.fail_allocation = false;
        return nullptr;
    }
    // Memory comes zeroed. A size of 0 is raised to 1 because calloc may return null for it, which
    // would look like a failure.
    void *block = std::calloc(size == 0 ? 1 : size, 1);
    require(block != nullptr, "allocate: out of memory");
    (s.options.keep_blocks ? process_blocks() : s.blocks).push_back(block);
    return block;
}

// UTF-8 bytes of a code point; surrogates have none.
int utf8(uint16_t cp, unsigned char out[3])
{
    // A code point has 16 bits, so three bytes are enough: 0041 gives 41, 00A3 gives C2 A3 and
    // 20AC gives E2 82 AC.
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // Zero bytes tells the caller that there is nothing to write, which host_transcode turns into
    // a failure.
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    out[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
}

// The host's own transcoding of one code point: UTF-8, or the runtime's in its encoding.
int32_t host_transcode(FakeHost::State &s, void *t, const uint16_t *unit, int64_t unit_bytes, char *out,
                       int64_t three, int64_t *room, int64_t zero)
{
    // The runtime gets its own transcoder object in place of t, which is the fake's T and holds
    // only the fake routine.
    if (!s.own())
        return s.runtime_transcode(s.runtime_transcoder, unit, unit_bytes, out, three, room, zero);
    (void)t;
    unsigned char bytes[3];
    int64_t count = utf8(*unit, bytes);
    // Refused before anything is written, so a character that does not fit leaves both the output
    // and the room as they were.
    if (count == 0 || count > *room)
        return 1;
    std::memcpy(out, bytes, static_cast<size_t>(count));
    *room = count;
    return 0;
}

extern "C" int32_t fake_transcode(void *t, const uint16_t *unit, int64_t unit_bytes, char *out, int64_t three,
                                  int64_t *room, int64_t zero)
{
    FakeHost::State &s = state();
    if (s.checking()) {
        require(s.active, "transcode: called outside a call of a module routine");
        require(t == s.xcode_t.get(), "transcode: not given transcoder object T");
        require(unit != nullptr && unit_bytes == 2 && three == 3 && zero == 0 && out != nullptr && room != nullptr,
                "transcode: arguments not as the interface has them");
        require(*room >= 1 && *room <= 64, "transcode: the room is not 1 to 64");
    }
    int n = ++s.observed.transcode_calls;
    uint16_t cp = unit ? *unit : 0;
    // room carries the space available on the way in and the bytes written on the way out. The
    // first value is saved because the answer overwrites it, and the log needs both.
    int64_t room_given = room ? *room : -1;
    s.observed.code_points.push_back(cp);
    s.observed.rooms.push_back(room_given);
    std::string line = format("transcode t=%s unit=%04X unit_bytes=%" PRId64 " three=%" PRId64 " room=%" PRId64
                              " zero=%" PRId64,
                              t == s.xcode_t.get() ? "host's" : "other", cp, unit_bytes, three, room_given, zero);

    const Scenario &sc = s.scenario;
    bool failed = false;  // a failure of the scenario's making
    int32_t status = 0;
    switch (sc.transcode) {
    case Transcode::Host: status = host_transcode(s, t, unit, unit_bytes, out, three, room, zero); break;
    case Transcode::SingleByte:
        // The code point is the byte itself, so anything above FF has no form and fails.
        if (cp > 0xFF || *room < 1) {
            failed = true;
        } else {
            out[0] = static_cast<char>(cp);
            *room = 1;
        }
        break;
    case Transcode::FailOnCall:
        // A transcode_call of 0 fails all calls; another number fails that call alone, counted
        // from 1, and the rest are answered as the host would.
        if (sc.transcode_call == 0 || n == sc.transcode_call)
            failed = true;
        else
            status = host_transcode(s, t, unit, unit_bytes, out, three, room, zero);
        break;
    case Transcode::NothingOnCall:
        // A success that wrote nothing: the status stays 0 while the count is 0, a case the module
        // has to handle apart from a failure.
        if (n == sc.transcode_call)
            *room = 0;
        else
            status = host_transcode(s, t, unit, unit_bytes, out, three, room, zero);
        break;
    case Transcode::Filler:
        if (*room <= 0) {
            status = 2;
        } else {
            // The count runs from 1 to the room: a filler of 7 with a room of 5 gives 1 + 2 = 3
            // bytes.
            int64_t count = 1 + sc.filler % *room;
            std::memset(out, 0xA0, static_cast<size_t>(count));
            *room = count;
        }
        break;
    }
    // The branch for success adds the scenario's overclaim to the count, so 3 bytes written with
    // an overclaim of 2 are reported as 5. Failures do not get it.
    if (failed) {
        // A failure may leave anything at the write position and in the count: the module must
        // use neither.
        if (*room >= 1 && *room <= 64)
            std::memset(out, 0xEE, static_cast<size_t>(*room));
        *room = 9999;
        status = 1;
    } else if (status == 0) {
        *room += sc.overclaim;
    }
    // What was written, as far as the caller's room goes: a count claimed beyond it names bytes
    // that are not the host's to read.
    int64_t shown = std::min(*room, room_given);
    std::string written = status == 0 && shown >= 0 && shown <= 64 ? hex(out, static_cast<size_t>(shown)) : "-";
    s.record(line + format(" -> %d room=%" PRId64 " bytes=«%s»", status, *room, written.c_str()));
    return status;
}

void fill_chartab(unsigned char *table, CharTable kind, uint8_t parameter)
{
    for (int b = 0; b < 256; b++) {
        // Upper-case hex digits map to themselves in all the kinds of table, so text already in
        // that form reads the same under each.
        bool hex_digit = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F');
        unsigned char to = static_cast<unsigned char>(b);
        // Folds "a" to "f" onto "A" to "F"; the other bytes stay as they are.
        if (kind == CharTable::LowerHex && b >= 'a' && b <= 'f')
            to = static_cast<unsigned char>(b - 'a' + 'A');
        // The product is cut to a byte: parameter 1 sends 20 to 61, as 32 * 3 + 1 = 97. Parameter
        // 0 gives the identity.
        if (kind == CharTable::Scrambled && !hex_digit)
            to = static_cast<unsigned char>(b * (2 * parameter + 1) + parameter);
        table[b] = to;
    }
}

}  // namespace

FakeHost::FakeHost(Options options) : state_(std::make_unique<State>())
{
    if (g_state != nullptr) {
        std::fprintf(stderr, "fake host: one fake host at a time\n");
        std::abort();
    }
    State &s = *state_;
    s.self = this;
    s.options = options;
    // The text is copied and the option then emptied, so the kept options do not refer to
    // characters the caller may free.
    s.encoding = std::string(options.encoding);
    s.options.encoding = {};
    if (options.answers == Answers::Runtime) {
        s.runtime = std::make_unique<HostBlock>(s.encoding);
        s.runtime_transcoder = s.runtime->transcoder_object();
        // The routine's address is lifted out of the runtime's object once, so that host_transcode
        // can call it directly.
        std::memcpy(&s.runtime_transcode, static_cast<unsigned char *>(s.runtime_transcoder) + XCODE_T_ROUTINE,
                    sizeof s.runtime_transcode);
    }
    s.gcb = exact_block(GCB_SIZE);
    s.pidb = exact_block(64);
    s.chartab = exact_block(256);
    s.allocator = exact_block(sizeof(void *));
    // P, X and T each end right after the one pointer a module should follow, so reading further
    // leaves the block.
    s.xcode_p = exact_block(XCODE_P_X + sizeof(void *));
    s.xcode_x = exact_block(XCODE_X_T + sizeof(void *));
    s.xcode_t = exact_block(XCODE_T_ROUTINE + sizeof(void *));
    s.vectors = std::make_unique<void *[]>(kVectors);
    s.flags = std::make_unique<uint8_t[]>(kVectors);
    // A single byte, so that reading an item's length or text through it runs past the end.
    s.poison = std::make_unique<unsigned char[]>(1);
    for (int v = 0; v < kVectors; v++) {
        s.slots.push_back(std::make_unique<void *[]>(kSlots));
        for (int k = 0; k < kSlots; k++)
            s.slots[v][k] = reinterpret_cast<void *>(&fake_unexpected);
        s.vectors[v] = s.slots[v].get();
        s.flags[v] = kFlagSet;
    }
// Replaces the default entry in the slots the list names. It has to follow the loop above, which
// would otherwise overwrite these with fake_unexpected.
#define HOST_SERVICE(name, vector, slot, result, parameters) \
    s.slots[vector][slot] = reinterpret_cast<void *>(&fake_##name);
#include "contract/services.def"
#undef HOST_SERVICE
    fill_chartab(s.chartab.get(), CharTable::Identity, 0);
    put(s.allocator.get(), 0, reinterpret_cast<void *>(&fake_allocate));
    put(s.xcode_t.get(), XCODE_T_ROUTINE, reinterpret_cast<void *>(&fake_transcode));
    // The module walks from the GCB to P, to X, to T and then to the routine; these lines link
    // that chain from its far end.
    put(s.xcode_x.get(), XCODE_X_T, s.xcode_t.get());
    put(s.xcode_p.get(), XCODE_P_X, s.xcode_x.get());
    put(s.gcb.get(), GCB_VECTORS, s.vectors.get());
    put(s.gcb.get(), GCB_TSSVEC, s.flags.get());
    put(s.gcb.get(), GCB_CHARTAB, s.chartab.get());
    put(s.gcb.get(), GCB_ALLOC, s.allocator.get());
    put(s.gcb.get(), GCB_XCODE, s.xcode_p.get());
    const uint64_t handle = 0x4655'5A5A'4855'5354ull;
    std::memcpy(s.gcb.get() + GCB_TKHANDLE, &handle, sizeof handle);
    // Gives the items empty records at once, so the pointers are not null even before the first
    // begin().
    for (auto &item : s.items)
        item = make_item("");
    // Comes last, so the services cannot find a host that is only partly built.
    g_state = &s;
}

FakeHost::~FakeHost()
{
    // Unless keep_blocks was set, memory a module obtained from this host must not be used after
    // this point.
    for (void *block : state_->blocks)
        std::free(block);
    if (g_state == state_.get())
        g_state = nullptr;
}

// Null when no host exists, unlike state(), which aborts.
FakeHost *FakeHost::current() { return g_state == nullptr ? nullptr : g_state->self; }

void *FakeHost::gcb() { return state_->gcb.get(); }
void *FakeHost::pidb() { return state_->pidb.get(); }

// Must follow the filling of the record, because the snapshot is taken here and a later change by
// the caller would look like the module's. The record is kept by address, so it has to stay in
// place until end().
void FakeHost::begin(const Scenario &scenario, const ifmcall *record, WzifmnCheck check)
{
    State &s = *state_;
    s.active = true;
    s.scenario = scenario;
    s.caller = record;
    s.caller_text = record->text;
    s.caller_result = record->result;
    std::memcpy(s.snapshot, record, sizeof(ifmcall));
    s.check = check;
    s.observed = Observed{};
    s.first_w = 0;
    s.first_text = nullptr;
    // An item the scenario leaves out still gets an empty record, so the checks in fake_wzrlchr
    // can read its length; fake_wzsxglc does not hand it out.
    for (int k = 0; k < 6; k++)
        s.items[k] = make_item(scenario.items[k].value_or(""));
    fill_chartab(s.chartab.get(), scenario.chartab, scenario.chartab_parameter);
    // Flags are set anew for each call, so one cleared in an earlier call cannot pass for the work
    // of this one.
    for (int v = 0; v < kVectors; v++)
        s.flags[v] = kFlagSet;
}

Observed FakeHost::end()
{
    state_->active = false;
    // Moves the observations out, so observed() has nothing dependable to show until the next
    // begin(). With checking on, most services now refuse to run.
    return std::move(state_->observed);
}

const Observed &FakeHost::observed() const { return state_->observed; }

void FakeHost::set_encoding(std::string_view name)
{
    // The runtime block exists only with Answers::Runtime.
    if (state_->runtime == nullptr)
        fail("set_encoding: the fake host's own transcoder has no encoding but UTF-8");
    state_->runtime->set_encoding(name);
}

void FakeHost::fail_next_allocation() { state_->fail_allocation = true; }
// Counts the blocks this host will free; with keep_blocks they are listed elsewhere and the count
// stays 0.
size_t FakeHost::allocation_count() const { return state_->blocks.size(); }

}  // namespace monrd::fake
