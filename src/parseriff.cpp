// SPDX-License-Identifier: MIT
// The RIFF form check and the chunk walk that the command drives with its
// table of wanted chunks.
#include "parseriff.hpp"

#include "util.hpp"

#include <cstdint>
#include <cstdio>

namespace {

constexpr std::int32_t FORM_SIZE_OFFSET = 4;
constexpr std::int32_t FORM_TYPE_OFFSET = 8;
constexpr std::int32_t FIRST_CHUNK_OFFSET = 12;
// The form size counts everything after the "RIFF" identifier and itself.
constexpr std::int64_t FORM_HEADER_PREFIX = 8;
constexpr std::int64_t CHUNK_HEADER_SIZE = 8;
constexpr std::int64_t CHUNK_SIZE_OFFSET = 4;

} // namespace

void check_riff_wave(std::FILE *stream, std::int32_t *chunks_start,
                     std::int32_t *chunks_end)
{
    if (get_32_be_seek(0, stream) != ID_RIFF)
        fail_msg("not RIFF");
    if (get_32_be_seek(FORM_TYPE_OFFSET, stream) != ID_WAVE)
        fail_msg("RIFF is not WAVE");
    std::int64_t form_end = get_32_le_seek(FORM_SIZE_OFFSET, stream) + FORM_HEADER_PREFIX;
    if (form_end > get_file_size(stream))
        fail_msg("RIFF truncated");

    if (chunks_start != nullptr)
        *chunks_start = FIRST_CHUNK_OFFSET;
    // The form fits in the stream, whose size fits in 32 bits.
    if (chunks_end != nullptr)
        *chunks_end = static_cast<std::int32_t>(form_end);
}

int find_chunks(std::FILE *stream, std::int32_t range_start, std::int32_t range_end,
                chunk_desc *descs, std::int32_t desc_count, int skip_unknown)
{
    if (range_start < 0 || range_end < range_start)
        fail_msg("bad range");

    for (std::int32_t d = 0; d < desc_count; ++d) {
        descs[d].found = 0;
        descs[d].data_offset = -1;
        descs[d].data_size = 0;
    }

    // Positions are 64-bit so that a declared size near 2^32 cannot wrap;
    // every offset handed to a reader lies below range_end.
    std::int64_t pos = range_start;
    while (pos < range_end) {
        if (pos + CHUNK_HEADER_SIZE > range_end)
            return 1;
        std::uint32_t id = get_32_be_seek(static_cast<std::int32_t>(pos), stream);
        std::uint32_t size =
            get_32_le_seek(static_cast<std::int32_t>(pos + CHUNK_SIZE_OFFSET), stream);
        std::int64_t data_offset = pos + CHUNK_HEADER_SIZE;
        if (data_offset + size > range_end)
            return 1;

        int named = 0;
        for (std::int32_t d = 0; d < desc_count; ++d) {
            if (descs[d].id != id)
                continue;
            named = 1;
            if (!descs[d].found) {
                descs[d].found = 1;
                descs[d].data_offset = static_cast<std::int32_t>(data_offset);
                descs[d].data_size = size;
            } else if (!descs[d].repeatable) {
                return 1;
            }
        }
        if (!named && !skip_unknown)
            return 1;

        // Odd-sized data is followed by a pad byte; a missing final pad
        // leaves pos one past range_end, which ends the walk normally.
        pos = data_offset + size + (size & 1u);
    }

    for (std::int32_t d = 0; d < desc_count; ++d) {
        if (!descs[d].found && !descs[d].optional)
            return 1;
    }
    return 0;
}
