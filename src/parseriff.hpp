// SPDX-License-Identifier: MIT
// RIFF form check and chunk finder.
//
// A chunk identifier is its four-character code read as one big-endian
// 32-bit number, so "fmt " is 0x666D7420 and identifiers compare exactly,
// letter case included. Only the form header and chunk headers are read.
#ifndef MARKPEEK_PARSERIFF_HPP
#define MARKPEEK_PARSERIFF_HPP

#include <cstdint>
#include <cstdio>

constexpr std::uint32_t ID_RIFF = 0x52494646; // "RIFF"
constexpr std::uint32_t ID_WAVE = 0x57415645; // "WAVE"

// One chunk a caller looks for. The caller sets id, optional and
// repeatable; find_chunks sets the rest.
struct chunk_desc {
    std::uint32_t id;
    std::int32_t optional;    // non-zero: the chunk may be absent
    std::int32_t repeatable;  // non-zero: later occurrences are allowed and ignored
    std::int32_t found;       // 1 once the chunk has been seen
    std::int32_t data_offset; // absolute offset of the first occurrence's data, or -1
    std::uint32_t data_size;  // its declared data size, or 0
};

// Checks that the stream holds a RIFF form of type WAVE that fits in it, and
// stores the offset of the first chunk (12) and the form's end through the
// pointers that are not null. Any failure ends the process.
void check_riff_wave(std::FILE *stream, std::int32_t *chunks_start,
                     std::int32_t *chunks_end);

// Walks the chunks from range_start up to range_end and fills the desc_count
// descriptors. Chunks no descriptor names are stepped over when skip_unknown
// is non-zero. Returns 0 when the chunks tile the range exactly and every
// required chunk was found, 1 on any structural fault; a bad range ends the
// process.
int find_chunks(std::FILE *stream, std::int32_t range_start, std::int32_t range_end,
                chunk_desc *descs, std::int32_t desc_count, int skip_unknown);

#endif
