// The chunks monread -j reads on its threads. Whatever the bytes and the chunk size, the rows of
// the table chunks, each parsed by a parser of its own as monread parses them, must be the rows
// of one parse of the whole input, and its error the same error at the same row and column; the
// lines of the line chunks must be LineReader's lines, each with its size.
//
// Input layout:
//   byte 0   delimiter: value % 4 (",", ";", tab, "|")
//   byte 1   quote: bit 0 ('"' or "'")
//   byte 2   chunk size: 1 + value (1 to 256 bytes)
//   the rest the text
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table_input.h"
#include "tools/monread/csv_parser.h"
#include "tools/monread/line_chunks.h"
#include "tools/monread/line_reader.h"
#include "tools/monread/table_chunks.h"

namespace {

using monread::CsvError;
using monread::CsvParser;
using monread::CsvRow;
using Rows = std::vector<std::vector<std::string>>;

[[noreturn]] void broken(const char *rule)
{
    std::fprintf(stderr, "chunk rule broken: %s\n", rule);
    std::abort();
}

struct Collect final : monread::CsvRowSink {
    Rows rows;
    std::vector<int> endings;  // of the rows that had a line break
    bool bom = false;
    bool row(const CsvRow &row) override
    {
        rows.emplace_back(row.fields.begin(), row.fields.end());
        endings.push_back(row.last ? -1 : static_cast<int>(row.ending));
        bom = bom || row.after_bom;
        return true;
    }
};

struct Parsed {
    bool ok = true;
    Collect rows;
    CsvError error;
};

// A file holding text, read from its start.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view text) : fd_(::memfd_create("chunks_fuzz", MFD_CLOEXEC))
    {
        if (fd_ < 0 || ::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::lseek(fd_, 0, SEEK_SET) != 0)
            broken("the input cannot be put in a file");
    }
    ~MemoryFile() { ::close(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

Parsed parse_whole(std::string_view text, char delimiter, char quote)
{
    Parsed p;
    CsvParser parser(delimiter, quote, p.rows);
    p.ok = parser.feed(text) && parser.finish();
    p.error = parser.error();
    return p;
}

// Feeds the rest of the file to parser.
bool feed_rest(int fd, CsvParser &parser)
{
    char rest[512];
    bool ok = true;
    for (ssize_t n; ok && (n = ::read(fd, rest, sizeof rest)) > 0;)
        ok = parser.feed(std::string_view(rest, static_cast<std::size_t>(n)));
    return ok;
}

// As monread -j parses: the chunks up to the first row with one parser that knows the start of
// the input, every other chunk with a parser of its own, and after a chunk cut inside a row the
// rest in one piece.
Parsed parse_in_chunks(std::string_view text, std::size_t chunk, char delimiter, char quote)
{
    MemoryFile file(text);
    monread::TableChunker chunker(file.fd(), quote, chunk);
    monread::TableChunkInput input;
    Parsed p;
    CsvParser head(delimiter, quote, p.rows);
    bool in_head = true;
    std::uint64_t rows_before = 0;
    while (p.ok && chunker.next(input)) {
        if (in_head) {
            p.ok = head.feed(input.bytes);
            if (p.ok && input.cut) {
                p.ok = feed_rest(file.fd(), head) && head.finish();
                p.error = head.error();
                return p;
            }
            if (p.ok && head.rows() > 0) {
                in_head = false;
                p.ok = head.finish();
                rows_before = head.rows();
            }
            p.error = head.error();
            continue;
        }
        CsvParser parser(delimiter, quote, p.rows);
        parser.no_byte_order_mark();
        p.ok = parser.feed(input.bytes);
        if (p.ok && input.cut)
            p.ok = feed_rest(file.fd(), parser);
        p.ok = p.ok && parser.finish();
        p.error = parser.error();
        p.error.row += rows_before;
        rows_before += parser.rows();
        if (input.cut)
            break;
    }
    if (in_head && p.ok) {  // the input ended before its first row
        p.ok = head.finish();
        p.error = head.error();
    }
    if (chunker.error() != 0)
        broken("a read of the file failed");
    return p;
}

using Lines = std::vector<std::pair<std::string, std::size_t>>;

Lines lines_one_by_one(std::string_view text)
{
    MemoryFile file(text);
    monread::LineReader reader(file.fd());
    Lines lines;
    std::string_view line;
    std::size_t size = 0;
    while (reader.next(line, size))
        lines.emplace_back(std::string(line), size);
    return lines;
}

Lines lines_in_chunks(std::string_view text, std::size_t chunk)
{
    MemoryFile file(text);
    monread::LineChunker chunker(file.fd(), chunk);
    monread::LineChunkInput input;
    Lines lines;
    while (chunker.next(input)) {
        if (input.long_line) {
            lines.emplace_back(input.bytes, input.long_size);
            continue;
        }
        if (input.bytes.empty())
            broken("a chunk of no lines");
        std::string_view rest = input.bytes;
        while (!rest.empty()) {
            std::size_t newline = rest.find('\n');
            monread::ChunkLine line = monread::chunk_line(rest.substr(0, newline));
            rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
            lines.emplace_back(std::string(line.text), line.size);
        }
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::optional<TableInput> input = table_input(data, size);
    if (!input)
        return 0;
    auto [delimiter, quote, chunk, text] = *input;

    Parsed whole = parse_whole(text, delimiter, quote);
    Parsed chunks = parse_in_chunks(text, chunk, delimiter, quote);
    if (whole.ok != chunks.ok || whole.rows.rows != chunks.rows.rows || whole.rows.bom != chunks.rows.bom)
        broken("the rows of the chunks are not the rows of the input");
    if (whole.rows.endings != chunks.rows.endings)
        broken("a row of the chunks ends otherwise than in the input");
    if (!whole.ok && (whole.error.kind != chunks.error.kind || whole.error.row != chunks.error.row ||
                      whole.error.column != chunks.error.column))
        broken("the error of the chunks is not the error of the input");

    if (lines_one_by_one(text) != lines_in_chunks(text, chunk))
        broken("the lines of the chunks are not the lines of the input");
    return 0;
}
