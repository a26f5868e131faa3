// The local symbol: the row's currency_symbol with each "<Uxxxx>" escape turned into the host's
// bytes by the host's own transcoder, the three-letter code when one escape cannot be. The
// international symbol: the code itself.
#include "api/symbol_text.h"

#include <cstdint>
#include <cstring>

#include "contract/gcb_layout.h"
#include "contract/services.h"

namespace monrd::detail {
namespace {

// The room the module builds its symbol in.
constexpr std::int64_t kSymbolRoom = 64;

constexpr char kHex[] = "0123456789ABCDEF";

// A digit as the module reads it: the byte mapped through the host's character table.
int digit_value(unsigned char byte, std::span<unsigned char, 256> chartab)
{
    const char *p = std::strchr(kHex, chartab[byte]);
    return p != nullptr && chartab[byte] != '\0' ? static_cast<int>(p - kHex) : -1;
}

// The four digits of "<Uxxxx>" at text, or -1 when text does not begin a well-formed escape.
long escape_at(const char *text, std::span<unsigned char, 256> chartab)
{
    if (text[0] != '<' || text[1] != 'U')
        return -1;
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        int digit = digit_value(static_cast<unsigned char>(text[2 + i]), chartab);
        if (digit < 0)
            return -1;  // also stops at the NUL of a short text
        value = value * 16 + digit;
    }
    return text[6] == '>' ? value : -1;
}

bool transcode(HostBlock &host, std::uint16_t code_point, std::string &out)
{
    void *t = host.transcoder_object();
    host_transcode_fn routine;
    std::memcpy(&routine, static_cast<unsigned char *>(t) + XCODE_T_ROUTINE, sizeof routine);
    char bytes[kSymbolRoom];
    std::int64_t room = kSymbolRoom - static_cast<std::int64_t>(out.size());
    if (room <= 0 || routine(t, &code_point, 2, bytes, 3, &room, 0) != 0)
        return false;
    if (room < 0 || room > kSymbolRoom)
        return false;  // a count the transcoder cannot have meant
    out.append(bytes, static_cast<std::size_t>(room));
    return true;
}

}  // namespace

bool stripped_symbol(const CatalogueEntry &entry, HostBlock &host, SymbolText &out)
{
    if (entry.row == nullptr || entry.symbol == SymbolKind::unknown)
        return false;
    out = {};
    if (entry.symbol == SymbolKind::code) {
        out.bytes = entry.row->int_curr_symbol;
        out.source = entry.row->int_curr_symbol;
        return true;
    }

    out.source = entry.row->currency_symbol;
    const char *text = entry.row->currency_symbol;
    while (*text != '\0') {
        long code_point = escape_at(text, host.character_table());
        if (code_point >= 0) {
            if (!transcode(host, static_cast<std::uint16_t>(code_point), out.bytes)) {
                out.bytes = entry.row->int_curr_symbol;
                out.fallback = true;
                return true;
            }
            text += 7;
            continue;
        }
        if (static_cast<std::int64_t>(out.bytes.size()) < kSymbolRoom)
            out.bytes += *text;
        ++text;
    }
    return true;
}

}  // namespace monrd::detail
