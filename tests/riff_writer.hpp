// SPDX-License-Identifier: MIT
// A small writer of RIFF/WAVE bytes for test fixtures and the shipped
// example. It encodes with its own shifts, independent of the code under
// test, and can write headers whose sizes lie, for hostile files.
#ifndef MARKPEEK_TESTS_RIFF_WRITER_HPP
#define MARKPEEK_TESTS_RIFF_WRITER_HPP

#include "platform.hpp"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using bytes = std::vector<std::uint8_t>;

bytes le16(std::uint16_t value);
bytes le32(std::uint32_t value);
// The four characters of code, which must be exactly four long.
bytes fourcc(const char *code);
// Raw bytes of text, without a terminating zero.
bytes text(const std::string &s);
bytes cat(std::initializer_list<bytes> parts);
void append(bytes &out, const bytes &part);

// A chunk header declaring size, with nothing after it.
bytes chunk_header(const char *id, std::uint32_t size);
// A whole chunk: header, data, and a pad byte when the data size is odd.
bytes chunk(const char *id, const bytes &data);
// A form header "RIFF", form_size, type.
bytes riff_header(std::uint32_t form_size, const char *type = "WAVE");
// A whole form whose size is exact for body.
bytes riff(const bytes &body, const char *type = "WAVE");

// Data of a PCM "fmt " chunk.
bytes fmt_pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

struct cue_point {
    std::uint32_t id;
    std::uint32_t position;
    std::uint32_t sample_offset;
};
// Data of a "cue " chunk whose count is declared rather than taken from points.
bytes cue_counted(std::uint32_t count, const std::vector<cue_point> &points);
// Data of a "cue " chunk holding points, each pointing into the "data" chunk.
bytes cue(const std::vector<cue_point> &points);

// The 84-byte layout: "fmt " of 16 bytes at 12, "cue " of 28 at 36 holding
// one cue point (id 1, position 0), "data" of 4 at 72.
bytes worked_layout();

// A LIST "adtl" chunk holding a "labl" for each cue point, with the label
// of the same index, as editors write it after the cue chunk.
bytes labels_chunk(const std::vector<cue_point> &points, const std::vector<std::string> &labels);

// The cue points of the shipped example: the start and each eighth of a
// second.
std::vector<cue_point> markers_points();
// What markpeek lists for points: "id: position" a line, both as signed
// 32-bit numbers.
std::string listing_of(const std::vector<cue_point> &points);
// The shipped example: half a second of a quiet 440 Hz tone, 22050 Hz
// 16-bit mono PCM, with four points (markers_points() unless others are
// given) labelled after the data, laid out as recorders and editors
// commonly write it.
bytes markers_wav(const std::vector<cue_point> &points = markers_points());

void write_file(const std::string &path, const bytes &content);
// The whole content of a file, as bytes in a string.
std::string read_text(const std::string &path);

// A WAVE file of total_size bytes that is nearly all one data chunk, with a
// cue chunk holding cue_data at its very end: large on disk only in name
// when written with write_sparse_file (platform.hpp).
std::vector<placed_bytes> sparse_wav(std::int64_t total_size, const bytes &cue_data);

#endif
