// monread's line mode on several threads: the input in chunks of whole lines, each read by a
// reader of its own into memory, the outputs written in the input's order. What comes out, the
// counts and the messages are those of one thread reading the lines one by one. A signal ends
// the reading of the input: the chunks read before it are read whole and written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "chunk_pool.h"
#include "line_chunks.h"
#include "output.h"
#include "progress.h"
#include "stop_signal.h"

namespace monread {

struct LineCounts {
    std::size_t fields = 0, cut = 0, refused = 0;
    int read_error = 0;  // errno of a failed read, else 0
};

struct LineChunk {
    LineChunkInput input;
    std::string output;
    LineCounts counts;
};

// Reads one chunk's lines with a reader writing into the chunk's output.
template <class MakeReader>
void read_line_chunk(LineChunk &chunk, MakeReader &make_reader)
{
    chunk.output.clear();
    Output out(&chunk.output);
    auto reader = make_reader(out);
    if (chunk.input.long_line) {
        reader.field(chunk.input.bytes, chunk.input.long_size);
    } else {
        constexpr std::size_t kBatch = decltype(reader)::kBatch;
        std::array<std::string_view, kBatch> batch;
        std::size_t n = 0;
        std::string_view rest = chunk.input.bytes;
        while (!rest.empty()) {
            std::size_t newline = rest.find('\n');
            std::string_view raw = rest.substr(0, newline);
            rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
            ChunkLine line = chunk_line(raw);
            if (line.size != line.text.size()) {  // a long line: read by itself, as it is cut
                reader.read_batch(std::span(batch).first(n));
                n = 0;
                reader.field(line.text, line.size);
                continue;
            }
            batch[n++] = line.text;
            if (n == kBatch) {
                reader.read_batch(batch);
                n = 0;
            }
        }
        reader.read_batch(std::span(batch).first(n));
    }
    out.flush();
    chunk.counts = {reader.fields(), reader.cut(), reader.refused(), 0};
}

// Reads the lines of fd on `jobs` threads in chunks of about chunk_bytes (at most 2 × jobs of
// them in memory at once) and writes the readings to out.
template <class MakeReader>
LineCounts read_lines_in_chunks(int fd, std::size_t jobs, std::size_t chunk_bytes, MakeReader make_reader,
                                Output &out, ProgressBar *progress)
{
    ChunkPool<LineChunk> pool(jobs, 2 * jobs, [&](LineChunk &c) { read_line_chunk(c, make_reader); });
    LineChunker chunker(fd, chunk_bytes);
    chunker.stop_when(stop_signal_number);
    LineCounts total;
    bool ended = false;  // by the output failing
    auto write_oldest = [&] {
        LineChunk &c = pool.oldest();
        if (!ended) {
            out.write(c.output);
            total.fields += c.counts.fields;
            total.cut += c.counts.cut;
            total.refused += c.counts.refused;
            ended = out.error() != 0;
            if (progress)
                progress->update(c.input.end_offset, total.fields);
        }
        pool.pop();
    };
    pool.pump([&] { return !ended && stop_signal() == 0; },
              [&](LineChunk &c) { return chunker.next(c.input); }, write_oldest);
    while (!pool.empty())
        write_oldest();
    total.read_error = chunker.error();
    return total;
}

}  // namespace monread
