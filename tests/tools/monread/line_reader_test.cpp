// The line reader with buffers of a few bytes, so that lines meet every edge of the buffer:
// split across reads, exactly filling it, longer than it, with and without "\r" and a last "\n".
#include <gtest/gtest.h>

#include <unistd.h>

#include <span>
#include <string>
#include <thread>
#include <vector>

#include "line_reader.h"

namespace {

struct Line {
    std::string kept;
    std::size_t size;
    bool operator==(const Line &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Line &line)
{
    return os << "{\"" << line.kept << "\", " << line.size << "}";
}

// Every line of input, read through a pipe that hands the bytes over in pieces of `piece`.
// batch > 0: the lines already buffered are taken up to batch at a time, and next() only reads
// the line that needs more input, as monread's line loop does.
std::vector<Line> lines_of(const std::string &input, std::size_t buffer, std::size_t kept,
                           std::size_t piece = 3, std::size_t batch = 0)
{
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe");
    std::thread writer([&] {
        for (std::size_t i = 0; i < input.size(); i += piece) {
            std::size_t n = std::min(piece, input.size() - i);
            if (::write(fds[1], input.data() + i, n) != static_cast<ssize_t>(n))
                break;
        }
        ::close(fds[1]);
    });
    monread::LineReader reader(fds[0], buffer, kept);
    std::vector<Line> lines;
    std::string_view line;
    std::size_t size = 0;
    std::vector<std::string_view> taken(batch);
    for (;;) {
        if (std::size_t n = reader.buffered(taken); n > 0) {
            for (std::string_view whole : std::span(taken).first(n))
                lines.push_back({std::string(whole), whole.size()});
        } else if (reader.next(line, size)) {
            lines.push_back({std::string(line), size});
        } else {
            break;
        }
    }
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(reader.error(), 0);
    return lines;
}

TEST(LineReader, LinesAsTheyComeWithAnyBufferSize)
{
    struct Case {
        std::string input;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {{"", 0}}},
        {"a\nb\n", {{"a", 1}, {"b", 1}}},
        {"a\nb", {{"a", 1}, {"b", 1}}},                       // a last line without "\n"
        {"a\r\n\r\nb\r", {{"a", 1}, {"", 0}, {"b", 1}}},      // "\r\n" and a last "\r"
        {"\r\r\n", {{"\r", 1}}},                              // only one "\r" is dropped
        {"a\rb\n", {{"a\rb", 3}}},                            // a "\r" inside stays
        {"\n\n\n", {{"", 0}, {"", 0}, {"", 0}}},
        {"12345678\nabc\n", {{"12345678", 8}, {"abc", 3}}},
    };
    for (std::size_t buffer : {64, 9, 4}) {
        for (const Case &c : cases) {
            // A line longer than the buffer keeps only its first `buffer` bytes here.
            std::vector<Line> expected = c.lines;
            for (Line &line : expected)
                if (line.size >= buffer)
                    line.kept = line.kept.substr(0, buffer);
            // Line by line, and in batches of what is buffered, from a pipe that hands over a
            // byte at a time, a few, or all at once.
            for (std::size_t batch : {0, 1, 2, 256}) {
                for (std::size_t piece : {1, 3, 1000}) {
                    std::vector<Line> got = lines_of(c.input, buffer, 64, piece, batch);
                    EXPECT_EQ(got, expected) << "buffer " << buffer << ", batch " << batch << ", piece "
                                             << piece << ", input «" << c.input << "»";
                }
            }
        }
    }
}

TEST(LineReader, LongLineKeepsItsStartAndItsWholeLength)
{
    std::string long_line(1000, 'x');
    long_line[0] = '1';
    std::string input = long_line + "\r\nnext\n" + long_line;
    std::vector<Line> lines = lines_of(input, 16, 8, 7);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (Line{"1xxxxxxx", 1000}));  // the "\r" is not counted
    EXPECT_EQ(lines[1], (Line{"next", 4}));         // the line after it is whole
    EXPECT_EQ(lines[2], (Line{"1xxxxxxx", 1000}));  // long to the end of the input
}

TEST(LineReader, BatchesStopAtALongLineAndGoOnAfterIt)
{
    // Whole lines before and after a line longer than the buffer come in batches; the long one
    // only from next(), with its start kept and its whole length.
    std::string input = "1\n2\r\n" + std::string(40, 'x') + "\n3\n\n4";
    for (std::size_t piece : {1, 5, 1000}) {
        std::vector<Line> lines = lines_of(input, 16, 8, piece, 8);
        EXPECT_EQ(lines, (std::vector<Line>{{"1", 1}, {"2", 1}, {"xxxxxxxx", 40}, {"3", 1}, {"", 0}, {"4", 1}}))
            << "piece " << piece;
    }
}

TEST(LineReader, LineExactlyAsLongAsTheBuffer)
{
    std::vector<Line> lines = lines_of("abcdefgh\nij\n", 8, 8, 1);
    EXPECT_EQ(lines, (std::vector<Line>{{"abcdefgh", 8}, {"ij", 2}}));
}

TEST(LineReader, ReadErrorEndsTheLinesAndIsReported)
{
    monread::LineReader reader(-1, 16, 8);  // not a descriptor
    std::string_view line;
    std::size_t size = 0;
    EXPECT_FALSE(reader.next(line, size));
    EXPECT_EQ(reader.error(), EBADF);
}

}  // namespace

// A stop asked for between lines ends the lines there: the line begun after them is not given as
// a last line, though the input ends with it.
TEST(LineReader, StopDropsTheLineBegunAndGivesNoMore)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string input = "one\ntwo without its end";
    ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(fds[1]);
    volatile std::sig_atomic_t stop = 0;
    monread::LineReader reader(fds[0], 64, 8);
    reader.stop_when(stop);
    std::string_view line;
    std::size_t size = 0;
    ASSERT_TRUE(reader.next(line, size));
    EXPECT_EQ(line, "one");
    stop = SIGINT;
    EXPECT_FALSE(reader.next(line, size)) << "gave \"" << line << "\"";
    EXPECT_FALSE(reader.next(line, size));
    EXPECT_TRUE(reader.stopped());
    EXPECT_EQ(reader.error(), 0);
    ::close(fds[0]);
}
