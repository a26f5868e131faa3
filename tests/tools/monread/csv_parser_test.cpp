// The CSV parser over libcsv and the field writer: rows as RFC 4180 has them, fed whole and a
// byte at a time; malformed input stopped at the right row and column; written rows read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "csv_parser.h"
#include "csv_writer.h"

namespace monread {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Keeps three parallel lists with one entry for each row handed on, so index i means the same row
// in all of them. It answers true so that the parse goes on.
struct Collect final : CsvRowSink {
    Rows rows;
    std::vector<CsvRow::Ending> endings;
    std::vector<bool> bom;
    bool row(const CsvRow &row) override
    {
        rows.emplace_back(row.fields.begin(), row.fields.end());
        endings.push_back(row.ending);
        bom.push_back(row.after_bom);
        return true;
    }
};

// The outcome of one parse. After a failure, rows still holds those handed on before it, which the
// tests of malformed input count.
struct Parsed {
    bool ok;
    Rows rows;
    CsvError error;
    std::vector<CsvRow::Ending> endings;
    std::vector<bool> bom;
};

// chunk 0: the whole input in one feed.
Parsed parse(const std::string &text, std::size_t chunk = 0, char delimiter = ',', char quote = '"')
{
    Collect sink;
    CsvParser parser(delimiter, quote, sink);
    bool ok = true;
    // An empty text makes the step 0, but the loop below then never runs, so it cannot spin.
    std::size_t step = chunk == 0 ? text.size() : chunk;
    for (std::size_t i = 0; ok && i < text.size(); i += step)
        ok = parser.feed(std::string_view(text).substr(i, step));
    // finish() is called once all feeds have succeeded. It is needed for a last row without a line
    // break and for a quote still open at the end, which no feed can know to be the end.
    ok = ok && parser.finish();
    return {ok, sink.rows, parser.error(), sink.endings, sink.bom};
}

TEST(CsvParser, RowsAsTheyAreWritten)
{
    struct Case {
        std::string text;
        Rows rows;
    };
    const Case cases[] = {
        {"a,b,c\n1,2,3\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},                      // no last line break
        {"1,\"x, y\",3\n", {{"1", "x, y", "3"}}},                     // a quoted delimiter
        {"\"he said \"\"hi\"\"\",2\n", {{"he said \"hi\"", "2"}}},    // doubled quotes
        {"\"two\r\nlines\",2\r\n3,4\r\n", {{"two\r\nlines", "2"}, {"3", "4"}}},
        {" 1 , 2 \n", {{" 1 ", " 2 "}}},                              // blanks are data
        {",,\n", {{"", "", ""}}},
        {"\"\",x\n", {{"", "x"}}},
        {"a\n\n\nb\n", {{"a"}, {"b"}}},                               // blank lines are no rows
    };
    for (const Case &c : cases) {
        // Chunks of one byte part the two quotes of a doubled quote and the CR from its LF, so the
        // parser must carry its state from feed to feed. Chunks of three move the cuts elsewhere.
        for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " in chunks of " << chunk);
            Parsed p = parse(c.text, chunk);
            EXPECT_TRUE(p.ok) << p.error.message();
            EXPECT_EQ(p.rows, c.rows);
        }
    }
}

TEST(CsvParser, ByteOrderMarkAtTheStartIsReadPastAndTold)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        Rows rows;
        bool bom;
    };
    const Case cases[] = {
        {bom + "amount,b\n1,2\n", {{"amount", "b"}, {"1", "2"}}, true},
        {bom + "\"amount\",b\n", {{"amount", "b"}}, true},       // a quoted name after it
        {bom + "\n\na\n", {{"a"}}, true},                          // blank lines after it
        {bom, {}, false},                                           // no row to tell it with
        {"\xEF\xBB" "x\n", {{"\xEF\xBB" "x"}}, false},            // part of one is data
        {"\xEF\xBB", {{"\xEF\xBB"}}, false},
        {"a\n" + bom + "b\n", {{"a"}, {bom + "b"}}, false},         // only the first bytes
        {bom + bom + "a\n", {{bom + "a"}}, true},                    // only one
    };
    for (const Case &c : cases) {
        // Chunks of one and two cut the three-byte mark itself, so its first bytes must be held
        // until it is known whether they are a mark or data.
        for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " in chunks of " << chunk);
            Parsed p = parse(c.text, chunk);
            EXPECT_TRUE(p.ok) << p.error.message();
            EXPECT_EQ(p.rows, c.rows);
            // The flag belongs to the first row handed on, even when blank lines come before it:
            // two rows expect true, false. A bare mark yields no row, so its case has bom false
            // and an empty list.
            std::vector<bool> told(p.rows.size(), false);
            if (c.bom)
                told[0] = true;
            EXPECT_EQ(p.bom, told);
        }
    }
}

TEST(CsvParser, DelimiterAndQuoteAreChosen)
{
    // The semicolon inside the quotes is data, and so are the commas now that they no longer
    // delimit.
    Parsed p = parse("id;text;amount\n1;'Kaffee; gro\xC3\x9F';'1.234,56 \xE2\x82\xAC'\n", 0, ';', '\'');
    ASSERT_TRUE(p.ok) << p.error.message();
    EXPECT_EQ(p.rows, (Rows{{"id", "text", "amount"}, {"1", "Kaffee; gro\xC3\x9F", "1.234,56 \xE2\x82\xAC"}}));
    Parsed tabs = parse("a\tb c\n", 0, '\t');
    EXPECT_EQ(tabs.rows, (Rows{{"a", "b c"}}));
}

TEST(CsvParser, LineEndingOfEachRowIsKept)
{
    using E = CsvRow::Ending;
    struct Case {
        std::string text;
        Rows rows;
        std::vector<E> endings;
    };
    // A last row with no line break at all is told as lf. In "a\r\rb" the first CR ends the row
    // and the second makes a blank line, which adds neither a row nor an ending.
    const Case cases[] = {
        {"a\r\nb\nc", {{"a"}, {"b"}, {"c"}}, {E::crlf, E::lf, E::lf}},
        {"a\rb\r\nc\n", {{"a"}, {"b"}, {"c"}}, {E::cr, E::crlf, E::lf}},
        {"a,1\rb,2\r", {{"a", "1"}, {"b", "2"}}, {E::cr, E::cr}},           // the input ends after a CR
        {"a\r\rb\n\r\nc\r", {{"a"}, {"b"}, {"c"}}, {E::cr, E::lf, E::cr}},  // blank lines are no rows
        {"\"x\ry\"\r\"z\"\r\n", {{"x\ry"}, {"z"}}, {E::cr, E::crlf}},   // a CR inside quotes is data
        {"a\r\n\nb\r", {{"a"}, {"b"}}, {E::crlf, E::cr}},
    };
    for (const Case &c : cases) {
        // In one-byte chunks a CR arrives without what follows it, yet a pair must still be told
        // as one crlf and not as cr and a blank line.
        for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " in chunks of " << chunk);
            Parsed p = parse(c.text, chunk);
            EXPECT_TRUE(p.ok) << p.error.message();
            EXPECT_EQ(p.rows, c.rows);
            EXPECT_EQ(p.endings, c.endings);
        }
    }
    // A row ended by a lone CR is handed on before an error in the row after it.
    Parsed bad = parse("a\rb\"\n", 1);
    EXPECT_EQ(bad.rows, (Rows{{"a"}}));
    EXPECT_EQ(bad.error.row, 2u);
    // The column counts fields and not bytes: the stray quote is the second byte of its row but
    // lies in field 1.
    EXPECT_EQ(bad.error.column, 1u);
}

TEST(CsvParser, MalformedInputStopsAtItsRowAndColumnWithItsCause)
{
    using Kind = CsvError::Kind;
    struct Case {
        std::string text;
        std::uint64_t row, column;
        std::size_t rows_before;
        Kind kind;
        std::string says;
    };
    // An unclosed quote is reported where its field opened, row 2, although the text runs on over
    // another line. In the fifth case the doubled quote is an escaped one, so the field is still
    // open at the end. With the wrong delimiter the first field begins with 1; and so is unquoted,
    // which puts the later quote in column 1.
    const Case cases[] = {
        {"a,b\n1,\"open\n2,3\n", 2, 2, 1, Kind::unterminated_quote, "a quoted field is never closed"},
        {"a,b\n1,x\"y\n", 2, 2, 1, Kind::quote_in_unquoted_field, "a quote inside an unquoted field"},
        {"a,b\n1,\"x\"y\n", 2, 2, 1, Kind::text_after_closing_quote, "text after a closing quote"},
        {"a,b\n1,\"x\" \n", 2, 2, 1, Kind::text_after_closing_quote, "text after a closing quote"},
        {"\"a\"\"\n", 1, 1, 0, Kind::unterminated_quote, "a quoted field is never closed"},
        // read with the wrong delimiter: refused, not misread
        {"1;\"1.234,56 \xE2\x82\xAC\"\n", 1, 1, 0, Kind::quote_in_unquoted_field, "a quote inside an unquoted field"},
    };
    for (const Case &c : cases) {
        for (std::size_t chunk : {std::size_t{0}, std::size_t{1}}) {
            SCOPED_TRACE(testing::PrintToString(c.text));
            Parsed p = parse(c.text, chunk);
            EXPECT_FALSE(p.ok);
            EXPECT_EQ(p.error.kind, c.kind);
            EXPECT_EQ(p.error.row, c.row);
            EXPECT_EQ(p.error.column, c.column);
            EXPECT_EQ(p.rows.size(), c.rows_before);  // the bad row is never handed on
            // One cause, the one found, after where it was.
            EXPECT_EQ(p.error.message().rfind("malformed CSV at row " + std::to_string(c.row) +
                                              ", column " + std::to_string(c.column) + ": " + c.says, 0),
                      0u) << p.error.message();
            EXPECT_EQ(p.error.message().find(", or "), std::string::npos) << p.error.message();
        }
    }
}

TEST(CsvParser, FieldsBeyondTheLimitStopTheParse)
{
    // Twice the limit, in the second field of the second row, so that the error's place differs
    // from the start of the input.
    std::string huge = "a,\"" + std::string(2 * CsvParser::kMaxFieldBytes, 'x') + "\"\n";
    Parsed p = parse("h1,h2\n" + huge, 4096);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error.kind, CsvError::Kind::too_long);
    EXPECT_EQ(p.error.row, 2u);
    EXPECT_EQ(p.error.column, 2u);

    // The limit is inclusive and counts the content alone: the two quotes around it do not use it
    // up.
    std::string just = "\"" + std::string(CsvParser::kMaxFieldBytes, 'y') + "\"\n";
    Parsed fits = parse(just, 65536);
    EXPECT_TRUE(fits.ok) << fits.error.message();
}

// Fields of every size a row keeps, across the lengths at which their kept length takes a byte
// more (128, 16384), with empty fields between, in rows short and wide.
TEST(CsvParser, FieldsOfEverySizeComeBackWhole)
{
    std::string row_text;
    std::vector<std::string> row;
    for (std::size_t size : {0, 1, 127, 128, 129, 16383, 16384, 16385, 0, 1 << 20}) {
        if (!row.empty())
            row_text += ',';
        // Each field gets the letter of its index, so a field returned in a neighbour's place
        // shows even where the sizes are alike.
        row.push_back(std::string(size, static_cast<char>('a' + row.size())));
        row_text += row.back();
    }
    // The second row is 100000 delimiters and nothing else, hence 100001 empty fields.
    Parsed p = parse(row_text + "\n" + std::string(100000, ',') + "\n", 65536);
    ASSERT_TRUE(p.ok) << p.error.message();
    ASSERT_EQ(p.rows.size(), 2u);
    EXPECT_EQ(p.rows[0], row);
    EXPECT_EQ(p.rows[1], std::vector<std::string>(100001, ""));
}

// The writer's output, kept in memory. The tests put delimiters and line endings into it
// themselves, since write_csv_field is called for one field at a time.
struct Text {
    std::string text;
    void write(std::string_view s) { text += s; }
    void put(char c) { text += c; }
};

// Random tables written with the writer, in random line endings, read back in random chunks:
// the rows, fields and endings are those written.
TEST(CsvParser, RandomTablesReadBackAsWritten)
{
    // The fixed seed makes a failing table come up again when the same build is rerun.
    std::mt19937 random(20240611);
    // Bytes are picked singly, so the three of the euro sign also turn up apart and a field need
    // not be valid UTF-8. The byte 0xEF is absent: a table can never start with a byte order mark,
    // which reading would drop.
    const std::string alphabet = "ab1,;\"' \r\n\xE2\x82\xAC";
    using E = CsvRow::Ending;
    for (int table = 0; table < 300; ++table) {
        SCOPED_TRACE(testing::Message() << "table " << table);
        Rows rows(1 + random() % 8);
        std::vector<E> endings;
        Text out;
        for (auto &r : rows) {
            // About one row in four may have up to 400 fields, the others have 1 to 6.
            r.resize(1 + random() % (random() % 4 == 0 ? 400 : 6));
            for (std::size_t i = 0; i < r.size(); ++i) {
                std::size_t size = random() % 3 == 0 ? 0 : random() % (random() % 8 == 0 ? 300 : 6);
                for (std::size_t k = 0; k < size; ++k)
                    r[i] += alphabet[random() % alphabet.size()];
                if (i > 0)
                    out.put(',');
                // The last argument is true for a row of one empty field. Written bare, such a row
                // would be a blank line, which the parser does not count as a row, and the table
                // would come back short.
                write_csv_field(out, r[i], CsvQuoting(CsvDialect{',', '"'}), r.size() == 1 && r[i].empty());
            }
            // The cast relies on the three endings having the values 0 to 2.
            endings.push_back(static_cast<E>(random() % 3));
            // A lone CR cannot join the next row into a CRLF, because a field containing a line
            // feed is quoted and so starts with a quote.
            out.write(endings.back() == E::lf ? "\n" : endings.back() == E::crlf ? "\r\n" : "\r");
        }
        // The chunk is 1 to 64 and never 0, which would mean the whole input at once.
        Parsed p = parse(out.text, 1 + random() % 64);
        ASSERT_TRUE(p.ok) << p.error.message();
        EXPECT_EQ(p.rows, rows);
        EXPECT_EQ(p.endings, endings);
    }
}

TEST(CsvParser, SinkCanStopTheParse)
{
    struct StopAfterOne final : CsvRowSink {
        int seen = 0;
        // The first row makes seen 1, and 1 < 1 is false, so the sink refuses at once.
        bool row(const CsvRow &) override { return ++seen < 1; }
    } sink;
    CsvParser parser(',', '"', sink);
    // All three rows are in one feed, so seen staying at 1 shows that the rows already fed are not
    // handed on after the refusal.
    EXPECT_FALSE(parser.feed("a\nb\nc\n"));
    EXPECT_EQ(parser.error().kind, CsvError::Kind::stopped);
    EXPECT_EQ(sink.seen, 1);
}

TEST(CsvWriter, QuotesOnlyWhereNeeded)
{
    struct Case {
        std::string field, written;
    };
    // A lone CR needs quotes as much as a line feed does, since the parser ends a row at either.
    const Case cases[] = {
        {"plain", "plain"},
        {"", ""},
        {" 12,50 ", "\" 12,50 \""},
        {"a;b", "a;b"},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"\"", "\"\"\"\""},
    };
    for (const Case &c : cases) {
        Text out;
        write_csv_field(out, c.field, CsvQuoting(CsvDialect{',', '"'}));
        EXPECT_EQ(out.text, c.written) << c.field;
    }
    Text semicolon;
    // The same field stayed bare above: what needs quotes depends on the dialect's delimiter.
    write_csv_field(semicolon, "a;b", CsvQuoting(CsvDialect{';', '"'}));
    EXPECT_EQ(semicolon.text, "\"a;b\"");
}

TEST(CsvWriter, WrittenRowsReadBackAsTheyWere)
{
    // The fields hold a semicolon, a comma, quotes and a line break, so which of them need quotes
    // changes with the delimiter. No row is a single empty field, so the writer's last argument
    // can be left out below.
    const Rows rows = {{"id", "text", "amount"},
                       {"1", "Kaffee; gro\xC3\x9F", "1.234,56 \xE2\x82\xAC"},
                       {"2", "\"quoted\"", ""},
                       {"3", "line\r\nbreak", " ,\" "}};
    for (char delimiter : {',', ';', '\t'}) {
        CsvQuoting dialect(CsvDialect{delimiter, '"'});
        Text out;
        for (const auto &row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i > 0)
                    out.put(delimiter);
                write_csv_field(out, row[i], dialect);
            }
            out.write("\r\n");
        }
        Parsed back = parse(out.text, 0, delimiter);
        ASSERT_TRUE(back.ok) << back.error.message();
        EXPECT_EQ(back.rows, rows);
    }
}

}  // namespace
}  // namespace monread
