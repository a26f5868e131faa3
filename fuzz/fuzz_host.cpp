// The fuzz host's GCB and services. Every record a module may read is a heap block of exactly
// its size, so that AddressSanitizer sees any access past it; every service checks its caller.
#include "fuzz/fuzz_host.h"

#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "contract/gcb_layout.h"
#include "contract/image_records.h"

namespace monrd::fuzz {
namespace {

constexpr int kVectors = HOST_VECTOR_COUNT;
constexpr int kSlots = HOST_SLOT_COUNT;
constexpr uint8_t kFlagSet = 0xA5;  // what a stub must clear before it reaches the host

// The call in progress: the scenario served and the record it is served for.
struct Call {
    // True from begin() to end(). enter_service and fuzz_transcode abort when it is false, so a
    // module routine run without begin() is caught at its first such service call.
    bool active = false;
    // Borrowed, not copied: begin() keeps the address of the caller's scenario, so that object
    // must live until end().
    const Scenario *scenario = nullptr;
    ifmcall *record = nullptr;
    // The record's bytes as they were at begin(), which check_record_during_service compares with
    // the live record.
    unsigned char snapshot[sizeof(ifmcall)] = {};
    WzifmnCheck check = WzifmnCheck::None;
    Observed observed;
    // Replaced in each begin(), so an item pointer a module got from wzsxglc dangles once the next
    // call begins.
    std::unique_ptr<unsigned char[]> items[6];  // lcitem records, exactly sized
    // Set by the first wzifmn call under CommaStyle; with first_text it bounds what the second
    // call may be given.
    int32_t first_w = 0;
    const char *first_text = nullptr;
};

// The services are plain functions with no context argument, so the call's state has to be
// reachable from here.
Call g_call;
FuzzHost *g_host = nullptr;
uint8_t *g_flags = nullptr;
unsigned char *g_chartab = nullptr;
void *g_allocator = nullptr;
void *g_transcoder = nullptr;
// A record too small to be one: what a failed query leaves in *out, so that a module which uses
// it after a failure reads past a heap block.
unsigned char *g_poison = nullptr;
// Registration blocks: the host's, kept for the process (never destroyed, so that they stay
// reachable to the end and LeakSanitizer does not count them).
std::vector<void *> &g_blocks = *new std::vector<void *>;

void put(void *record, size_t offset, const void *pointer)
{
    // memcpy puts no alignment demand on the offset, which is a byte position in an untyped block.
    std::memcpy(static_cast<unsigned char *>(record) + offset, &pointer, sizeof pointer);
}

// Each service first checks that the module's stub cleared its vector's flag byte, then sets it
// again for the next call.
void enter_service(int vector, const char *stub_fault)
{
    require(g_call.active, "a host service was called outside a call of a module routine");
    // begin() sets the byte to 0xA5, the stub must make it 0, and the line below sets it to 0xA5
    // again. A stub that clears it just once therefore fails on its second call.
    require(g_flags[vector] == 0, stub_fault);
    g_flags[vector] = kFlagSet;
}

// Bits are copied rather than assigned as a double, so that a NaN's payload reaches the record
// unchanged and can be compared exactly.
void store_bits(double *result, uint64_t bits)
{
    std::memcpy(result, &bits, sizeof bits);
    g_call.observed.last_stored_bits = bits;
    g_call.observed.stored = true;
}

// The record fields a module may change while a service runs are w, d, text, textlen and
// resultlen; every other byte is as the host filled it.
void check_record_during_service(const ifmcall *call)
{
    const auto *now = reinterpret_cast<const unsigned char *>(call);
    for (size_t i = 0; i < sizeof(ifmcall); i++) {
        // Two byte ranges are exempt: from the record's start up to host20, and from resultlen up
        // to host40. Any other byte, padding included, must equal the snapshot.
        bool borrowed = i < offsetof(ifmcall, host20) || (i >= offsetof(ifmcall, resultlen) && i < offsetof(ifmcall, host40));
        if (!borrowed && now[i] != g_call.snapshot[i])
            fail("a record byte outside w, d, text, textlen and resultlen changed before a host service");
    }
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// A strict decimal reader for wzifmn's Read mode, bounded by w: 0 read, 2 not a number, 4 out of
// range. Implied decimals apply when no point is written.
int32_t read_decimal(const char *text, int32_t w, int32_t d, double *value)
{
    // Room for the 32 bytes that w allows, checked by fuzz_wzifmn, and a NUL. The field itself has
    // no terminator, so strtod cannot run on it directly.
    char copy[33];
    int32_t n = 0;
    int32_t start = 0;
    int32_t end = w;
    // Blanks are dropped at both ends only; one between digits, as in "1 2", is refused by the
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
    // The character test lets through sequences that are no number. For "1-2" strtod stops after
    // the "1", short of the end, and the field is refused.
    if (stop != copy + n || n == 0)
        return 2;
    // Only overflow is an error. An underflow may set ERANGE too, but its result is finite and is
    // kept.
    if (errno == ERANGE && std::isinf(v))
        return 4;
    // With d = 2, "1234" gives 12.34 and "12E1" gives 120 / 100 = 1.2, while "12.34" is left as it
    // is. A d outside 1 to 31 has no effect.
    if (!point && d > 0 && d <= 31)
        v /= std::pow(10.0, d);
    *value = v;
    return 0;
}

int32_t fuzz_wzsxglc(uint64_t locale, int32_t item, const lcitem **out)
{
    enter_service(wzsxglc_vector, "wzsxglc: the stub did not clear flag byte 4");
    require(locale == g_call.record->locale, "wzsxglc: the locale is not the record's");
    require(out != nullptr, "wzsxglc: no place for the item pointer");
    // Counts from 0, so n is also the index into items and kConventionItems; the check below keeps
    // it inside both. An item that fails uses up its place, and the next request must be for the
    // item after it.
    int n = g_call.observed.wzsxglc_calls++;
    require(n < 6, "wzsxglc: more than six items asked for in one read");
    require(item == kConventionItems[n], "wzsxglc: items 157, 158, 160, 161, 168, 169 not asked for in order");
    if (g_call.scenario->items[n].fails) {
        *out = reinterpret_cast<const lcitem *>(g_poison);
        return 3;  // not found
    }
    *out = reinterpret_cast<const lcitem *>(g_call.items[n].get());
    return 0;
}

// Converts an optional sign and digits, the whole length or nothing. On status 1 or 2 neither
// position nor value is written.
int32_t fuzz_wzrlchr(const char *text, int32_t length, int32_t zero, int32_t *position, int64_t *value)
{
    enter_service(wzrlchr_vector, "wzrlchr: the stub did not clear flag byte 0");
    require(zero == 0 && position != nullptr && value != nullptr, "wzrlchr: arguments not as the interface has them");
    require(++g_call.observed.wzrlchr_calls <= 2, "wzrlchr: called more than twice in one read");
    bool from_item = false;
    // Indexes 4 and 5 are items 168 and 169. Addresses are compared, not contents, so a module
    // that passes its own copy of the text is stopped as well.
    for (int k = 4; k < 6; k++) {
        const unsigned char *record = g_call.items[k].get();
        int32_t record_length;
        std::memcpy(&record_length, record + offsetof(lcitem, length), sizeof record_length);
        if (text == reinterpret_cast<const char *>(record + offsetof(lcitem, text)) && length == record_length)
            from_item = true;
    }
    require(from_item, "wzrlchr: not given the text and length of item 168 or 169");

    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    int32_t i = 0;
    bool negative = false;
    if (i < length && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Reached by an empty text and by a sign standing alone.
    if (i == length)
        return 1;  // no digits
    int64_t v = 0;
    for (; i < length; i++) {
        if (!is_digit(s[i]))
            return 1;
        // Tested before multiplying, with 9 kept back for the largest next digit, so v * 10 + 9
        // cannot overflow. The largest magnitude accepted is 9223372036854775799, and negating it
        // is safe from overflow too.
        if (v > (INT64_MAX - 9) / 10)
            return 2;  // overflow
        v = v * 10 + (s[i] - '0');
    }
    *position = i;
    *value = negative ? -v : v;
    return 0;
}

// Checks the arguments, notes the text, then answers as the scenario's numeric mode says. The call
// number n starts at 1 and drives both FailFirst and the stricter rules for a second CommaStyle
// call.
int32_t fuzz_wzifmn(ifmcall *call)
{
    enter_service(wzifmn_vector, "wzifmn: the stub did not clear flag byte 0");
    require(call == g_call.record, "wzifmn: not given the caller's record");
    int n = ++g_call.observed.wzifmn_calls;
    require(n <= 2, "wzifmn: called more than twice in one read");
    // Must come before the text is copied: it is what keeps w within text[32] here and copy[33] in
    // read_decimal.
    require(call->w >= 1 && call->w <= 32, "wzifmn: w is not 1 to 32");
    require(call->text != nullptr, "wzifmn: no text");
    check_record_during_service(call);

    // Reading all w bytes is what lets AddressSanitizer check the module's work copy.
    char text[32];
    std::memcpy(text, call->text, static_cast<size_t>(call->w));
    g_call.observed.wzifmn_texts[n - 1].assign(text, static_cast<size_t>(call->w));
    if (g_call.check == WzifmnCheck::CommaStyle) {
        // strchr also finds the terminator of its set, so a NUL byte in the text would look like a
        // forbidden character; the second test lets it pass.
        for (int32_t i = 0; i < call->w; i++)
            require(std::strchr(",$%) (", text[i]) == nullptr || text[i] == 0,
                    "zifmcma: an ignored character or a \"(\" reached wzifmn");
        // Only the first byte is tested on a first call, since a "-" may stand later, as in
        // "1E-5". The second call may hold none at all.
        require(text[0] != '-', "zifmcma: a leading \"-\" reached wzifmn");
        if (n == 1) {
            g_call.first_w = call->w;
            g_call.first_text = call->text;
        } else {
            // The second text must start at the same address and be no wider; a fresh copy with
            // equal bytes is refused.
            require(call->text == g_call.first_text && call->w <= g_call.first_w,
                    "zifmcma: the second wzifmn call is not on the first one's bytes");
            require(std::memchr(text, '-', static_cast<size_t>(call->w)) == nullptr,
                    "zifmcma: a \"-\" reached the second wzifmn call");
        }
    }

    const Scenario &s = *g_call.scenario;
    int32_t status = 0;
    bool failing = s.numeric == NumericMode::Fail || (s.numeric == NumericMode::FailFirst && n == 1);
    if (failing) {
        // A failing call still writes the result, with a pattern that tells the calls apart: the
        // first stores kFailedReadBits + 1 and returns 0x51, the second + 2 and 0x52.
        store_bits(call->result, kFailedReadBits + static_cast<uint64_t>(n));
        status = 0x50 + n;
    } else if (s.numeric == NumericMode::Store) {
        static const uint64_t values[8] = {
            0x7FF8000000000000ull, MONRD_MISSING_BITS, 0x8000000000000000ull, 0,
            0x7FF0000000000000ull, 0xFFF0000000000000ull, 0x7FE1CCF385EBC8A0ull /* 1e308 */, 1,
        };
        // The parameter wraps round the table: 9 picks index 1, MONRD_MISSING_BITS.
        store_bits(call->result, values[s.numeric_parameter % 8]);
    } else {
        double value = 0;
        status = read_decimal(text, call->w, call->d, &value);
        // When the text does not read, the result keeps what it held and nothing is noted as
        // stored for this call.
        if (status == 0) {
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            store_bits(call->result, bits);
        }
    }
    g_call.observed.last_wzifmn_status = status;
    return status;
}

int32_t fuzz_zfmmiss(ifmcall *call)
{
    enter_service(zfmmiss_vector, "zfmmiss: the stub did not clear flag byte 39");
    require(call == g_call.record, "zfmmiss: not given the caller's record");
    require(call->d == 0, "zfmmiss: d is not 0");
    require(++g_call.observed.zfmmiss_calls == 1, "zfmmiss: called more than once in one read");
    check_record_during_service(call);
    // Goes through store_bits, so from here on Observed reports kHostMissingBits as the last
    // stored bits.
    store_bits(call->result, kHostMissingBits);
    return 0x77;  // ignored by the modules
}

void fuzz_xexit(int32_t code, int32_t)
{
    // The code is printed first because the text fail() prints is fixed.
    std::fprintf(stderr, "xexit(%d)\n", code);
    fail("xexit: called, but nothing the fuzzer does may end the process");
}

// The constructor puts this in every slot first, so a slot that services.def does not name aborts
// when called.
void fuzz_unexpected() { fail("a host service outside the interface was called"); }

void *fuzz_allocate(void *allocator, uint64_t size, uint64_t flags)
{
    require(allocator == g_allocator, "allocate: not given allocator object A");
    require(flags == HOST_ALLOC_FLAGS, "allocate: flags are not 0x2006");
    require(g_host->registering, "allocate: memory asked for outside family registration");
    // calloc may return null for size 0, which the next check would take for a lack of memory;
    // hence at least one byte.
    void *block = std::calloc(size == 0 ? 1 : size, 1);
    require(block != nullptr, "allocate: out of memory");
    g_blocks.push_back(block);
    return block;
}

// UTF-8 bytes of a code point; surrogates have none.
int utf8(uint16_t cp, unsigned char out[3])
{
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // The 0 makes fuzz_transcode fail the call, since half of a surrogate pair is not a character.
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    // U+20AC becomes E2 82 AC. Code points here have 16 bits, so three bytes are always enough.
    out[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
    out[1] = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
}

int32_t fuzz_transcode(void *t, const uint16_t *unit, int64_t unit_bytes, char *out, int64_t three,
                       int64_t *room, int64_t zero)
{
    // There is no stub flag to check on this route, so enter_service is not used.
    require(g_call.active, "transcode: called outside a call of a module routine");
    require(t == g_transcoder, "transcode: not given transcoder object T");
    require(unit != nullptr && unit_bytes == 2 && three == 3 && zero == 0 && out != nullptr && room != nullptr,
            "transcode: arguments not as the interface has them");
    // The upper limit also keeps the Filler count within bytes[64].
    require(*room >= 1 && *room <= 64, "transcode: the room is not 1 to 64");
    int n = ++g_call.observed.transcode_calls;
    uint16_t cp;
    std::memcpy(&cp, unit, sizeof cp);

    const Scenario &s = *g_call.scenario;
    unsigned char bytes[64];
    int64_t count = 0;
    switch (s.transcode) {
    case TranscodeMode::Utf8:
        count = utf8(cp, bytes);
        break;
    case TranscodeMode::SingleByte:
        if (cp < 256) {
            bytes[0] = static_cast<unsigned char>(cp);
            count = 1;
        }
        break;
    case TranscodeMode::FailOnCall:
        // Parameter 6 gives 6 % 4 + 1 = 3, so the third call of the read fails and the others
        // convert.
        count = n == s.transcode_parameter % 4 + 1 ? 0 : utf8(cp, bytes);
        break;
    case TranscodeMode::Filler:
        // Always from 1 to the room: with room 4 and parameter 6 it is 3 bytes.
        count = 1 + s.transcode_parameter % *room;
        std::memset(bytes, 0xA0, static_cast<size_t>(count));
        break;
    }
    // A character that does not fit fails whole: U+00E9 with room 1 writes no first half.
    if (count == 0 || count > *room) {
        // A failure may leave anything at the write position and in the count: the module
        // must use neither.
        std::memset(out, 0xEE, static_cast<size_t>(*room));
        *room = 9999;
        return 1;
    }
    std::memcpy(out, bytes, static_cast<size_t>(count));
    *room = count;
    return 0;
}

std::unique_ptr<unsigned char[]> make_item(const std::string &text)
{
    // The text ends at its first NUL, as a NUL-terminated text does.
    size_t length = std::strlen(text.c_str());
    // The block ends right at the text's NUL, so reading one byte further leaves the heap block.
    size_t size = offsetof(lcitem, text) + length + 1;
    auto record = std::make_unique<unsigned char[]>(size);
    // Fills the bytes before the length with a nonzero pattern, so that they do not pass for
    // zeroed fields.
    std::memset(record.get(), 0xB7, offsetof(lcitem, length));
    auto length32 = static_cast<int32_t>(length);
    std::memcpy(record.get() + offsetof(lcitem, length), &length32, sizeof length32);
    std::memcpy(record.get() + offsetof(lcitem, text), text.c_str(), length + 1);
    return record;
}

void fill_chartab(CharTable kind, uint8_t parameter)
{
    for (int b = 0; b < 256; b++) {
        // Only capital "A" to "F" count as hexadecimal, so Scrambled moves the small letters too.
        bool hex = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F');
        unsigned char to = static_cast<unsigned char>(b);
        if (kind == CharTable::LowerHex && b >= 'a' && b <= 'f')
            to = static_cast<unsigned char>(b - 'a' + 'A');
        // The result is cut to 8 bits: with parameter 1, "g" (103) becomes 103 * 3 + 1 = 310,
        // which is 54, the digit "6". The odd multiplier makes the formula one-to-one over all 256
        // bytes.
        if (kind == CharTable::Scrambled && !hex)
            to = static_cast<unsigned char>(b * (2 * parameter + 1) + parameter);
        g_chartab[b] = to;
    }
}

std::map<std::string, void *> &modules()
{
    // Allocated once and never freed, so the handles stay reachable until the process ends.
    static auto *opened = new std::map<std::string, void *>;
    return *opened;
}

}  // namespace

void fail(const char *what)
{
    std::fprintf(stderr, "\nhost rule broken: %s\n", what);
    // abort() need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// Wires up what a module follows from the GCB: vector table, slot table, then service function.
// The GCB and the globals point into this object's blocks, so it must outlive every use by a
// module. g_host is not reset anywhere, so a second host is refused even after the first is gone.
FuzzHost::FuzzHost()
    : gcb_(std::make_unique<unsigned char[]>(GCB_SIZE)),
      pidb_(std::make_unique<unsigned char[]>(64)),
      vectors_(std::make_unique<void *[]>(kVectors)),
      flags_(std::make_unique<uint8_t[]>(kVectors)),
      chartab_(std::make_unique<unsigned char[]>(256)),
      allocator_(std::make_unique<unsigned char[]>(sizeof(void *))),
      xcode_p_(std::make_unique<unsigned char[]>(XCODE_P_X + sizeof(void *))),
      xcode_x_(std::make_unique<unsigned char[]>(XCODE_X_T + sizeof(void *))),
      xcode_t_(std::make_unique<unsigned char[]>(XCODE_T_ROUTINE + sizeof(void *)))
{
    require(g_host == nullptr, "one fuzz host per process");
    g_host = this;
    for (int v = 0; v < kVectors; v++) {
        slots_.push_back(std::make_unique<void *[]>(kSlots));
        for (int s = 0; s < kSlots; s++)
            slots_[v][s] = reinterpret_cast<void *>(&fuzz_unexpected);
        vectors_[v] = slots_[v].get();
        flags_[v] = kFlagSet;
    }
// Runs after the loop that filled the slots, overwriting the ones that services.def lists. An
// entry without a matching fuzz_ function does not compile.
#define HOST_SERVICE(name, vector, slot, result, parameters) \
    slots_[vector][slot] = reinterpret_cast<void *>(&fuzz_##name);
#include "contract/services.def"
#undef HOST_SERVICE
    g_flags = flags_.get();
    g_chartab = chartab_.get();
    fill_chartab(CharTable::Identity, 0);
    g_poison = new unsigned char[1]{0};

    put(allocator_.get(), 0, reinterpret_cast<void *>(&fuzz_allocate));
    g_allocator = allocator_.get();
    put(xcode_t_.get(), XCODE_T_ROUTINE, reinterpret_cast<void *>(&fuzz_transcode));
    g_transcoder = xcode_t_.get();
    // The transcoder is reached in steps: GCB to P, P to X, X to T, and T holds the routine.
    put(xcode_x_.get(), XCODE_X_T, xcode_t_.get());
    put(xcode_p_.get(), XCODE_P_X, xcode_x_.get());

    put(gcb_.get(), GCB_VECTORS, vectors_.get());
    put(gcb_.get(), GCB_TSSVEC, flags_.get());
    put(gcb_.get(), GCB_CHARTAB, chartab_.get());
    put(gcb_.get(), GCB_ALLOC, allocator_.get());
    put(gcb_.get(), GCB_XCODE, xcode_p_.get());
    const uint64_t handle = 0x4655'5A5A'4855'5354ull;
    std::memcpy(gcb_.get() + GCB_TKHANDLE, &handle, sizeof handle);
}

void FuzzHost::begin(const Scenario &scenario, ifmcall *record, WzifmnCheck check)
{
    g_call.active = true;
    g_call.scenario = &scenario;
    g_call.record = record;
    // The record must be completely filled before begin(); a host field set afterwards would be
    // blamed on the module.
    std::memcpy(g_call.snapshot, record, sizeof(ifmcall));
    g_call.check = check;
    // The reference an earlier end() returned refers to this same object, so its contents are lost
    // here.
    g_call.observed = Observed{};
    g_call.first_w = 0;
    g_call.first_text = nullptr;
    for (int k = 0; k < 6; k++)
        g_call.items[k] = make_item(scenario.items[k].text);
    // Rewritten in place, because the GCB keeps pointing at the same table.
    fill_chartab(scenario.chartab, scenario.chartab_parameter);
    // A stub may have cleared its flag in the last call without reaching the service; left at 0,
    // it would hide a missing clear in this one.
    for (int v = 0; v < kVectors; v++)
        flags_[v] = kFlagSet;
}

const Observed &FuzzHost::end()
{
    g_call.active = false;
    return g_call.observed;
}

void *enter_module(const char *name, FuzzHost &host)
{
    std::string path = std::string(MONRD_FUZZ_MODULE_DIR) + "/" + name + ".so";
    // RTLD_LOCAL keeps each module's symbols out of the lookup for later ones, which matters as
    // they all export mcn_main. RTLD_NOW makes an unresolved function fail here and not in the
    // middle of a run.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot open module %s: %s\n", path.c_str(), dlerror());
        std::abort();
    }
    // Must precede the lookup below, which finds the handle by name in this map.
    modules()[name] = handle;
    auto mcn_main = reinterpret_cast<module_entry_fn>(module_symbol(name, "mcn_main"));
    require(mcn_main(host.gcb(), host.pidb()) != nullptr, "mcn_main gave no image record");
    return handle;
}

void *module_symbol(const char *name, const char *symbol)
{
    // at() throws std::out_of_range for a name that enter_module has not opened.
    void *address = dlsym(modules().at(name), symbol);
    if (address == nullptr) {
        std::fprintf(stderr, "module %s does not export %s\n", name, symbol);
        std::abort();
    }
    return address;
}

}  // namespace monrd::fuzz
