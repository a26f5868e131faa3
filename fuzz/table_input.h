// How the table fuzz targets take their input: the first three bytes choose the delimiter, the
// quote and a chunk size, the rest is the table. The same seeds therefore drive both targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct TableInput {
    char delimiter;
    char quote;
    std::size_t chunk;  // 1 to 256 bytes
    std::string_view text;
};

inline std::optional<TableInput> table_input(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return std::nullopt;
    static constexpr char kDelimiters[] = {',', ';', '\t', '|'};
    return TableInput{kDelimiters[data[0] % 4], (data[1] & 1) != 0 ? '\'' : '"', 1 + std::size_t{data[2]},
                      std::string_view(reinterpret_cast<const char *>(data) + 3, size - 3)};
}
