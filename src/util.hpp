// SPDX-License-Identifier: MIT
// Failure reports, byte-order codecs and checked positioned reads.
//
// Every reader here either delivers exactly the bytes asked for or ends the
// process with one diagnostic line on stderr and exit status 1, so callers
// never test the outcome of a read or a seek. File offsets and sizes are
// signed 32-bit: the module is built for streams shorter than 2^31 bytes.
#ifndef MARKPEEK_UTIL_HPP
#define MARKPEEK_UTIL_HPP

#include <cstdint>
#include <cstdio>

// The report forms. Each flushes stdout first (all but the one for a
// failure of stdout itself), writes one line to stderr that starts
// "file:line:function:" and ends the process with status 1 at once, with
// no further flush of any stream: once a write has failed, nothing more
// reaches stdout, so what did reach it is the start of the listing. Use
// them through the fail_* macros below, which supply the report site. The file is
// MARKPEEK_SOURCE_NAME (below), the bare name without its directory, so that
// diagnostics read the same, and hold no build path, wherever it was built.

// Writes "file:line:func: message".
[[noreturn]] void report_msg(const char *file, int line, const char *func,
                             const char *message);
// Writes "file:line:func:what: " and the system's text for errno.
[[noreturn]] void report_sys(const char *file, int line, const char *func,
                             const char *what);
// As report_sys, but leaves stdout alone: for a failed write or close of
// stdout, after which not a byte more may go to it, not even by a flush.
[[noreturn]] void report_sys_stdout_failed(const char *file, int line, const char *func,
                                           const char *what);
// Writes "file:line:func:op: " and then "unexpected EOF" when the stream is
// at end of file, or else "op: " and the system's text for errno.
[[noreturn]] void report_stream(const char *file, int line, const char *func,
                                std::FILE *stream, const char *op);

#define fail_msg(message)                                                      \
    report_msg(MARKPEEK_SOURCE_NAME, __LINE__, __func__, (message))
#define fail_sys(what)                                                         \
    report_sys(MARKPEEK_SOURCE_NAME, __LINE__, __func__, (what))
#define fail_sys_stdout_failed(what)                                           \
    report_sys_stdout_failed(MARKPEEK_SOURCE_NAME, __LINE__, __func__, (what))
#define fail_stream(stream, op)                                                \
    report_stream(MARKPEEK_SOURCE_NAME, __LINE__, __func__, (stream), (op))

// Decoders read their width from src; 16-bit results are never negative.
int decode_16_be(const std::uint8_t *src);
int decode_16_le(const std::uint8_t *src);
std::uint32_t decode_32_be(const std::uint8_t *src);
std::uint32_t decode_32_le(const std::uint8_t *src);
std::uint64_t decode_64_be(const std::uint8_t *src);

// Encoders write exactly their width to dst.
void encode_16_be(std::uint16_t value, std::uint8_t *dst);
void encode_16_le(std::uint16_t value, std::uint8_t *dst);
void encode_32_be(std::uint32_t value, std::uint8_t *dst);
void encode_32_le(std::uint32_t value, std::uint8_t *dst);

// Plain readers take one field at the stream's current position and leave
// the stream just past it. A short read ends the process ("fread").
int get_byte(std::FILE *stream);
int get_16_be(std::FILE *stream);
int get_16_le(std::FILE *stream);
std::uint32_t get_32_be(std::FILE *stream);
std::uint32_t get_32_le(std::FILE *stream);
std::uint64_t get_64_be(std::FILE *stream);
// Fills buffer with exactly length bytes; a length of 0 reads nothing.
void get_bytes(std::FILE *stream, void *buffer, std::int32_t length);

// The _seek twins first seek to file_offset from the start of the stream
// (a failed seek ends the process, "fseek"), then read as their plain twin.
int get_byte_seek(std::int32_t file_offset, std::FILE *stream);
int get_16_be_seek(std::int32_t file_offset, std::FILE *stream);
int get_16_le_seek(std::int32_t file_offset, std::FILE *stream);
std::uint32_t get_32_be_seek(std::int32_t file_offset, std::FILE *stream);
std::uint32_t get_32_le_seek(std::int32_t file_offset, std::FILE *stream);
std::uint64_t get_64_be_seek(std::int32_t file_offset, std::FILE *stream);
void get_bytes_seek(std::int32_t file_offset, std::FILE *stream, void *buffer,
                    std::int32_t length);

// Returns the stream's size in bytes and leaves it positioned at its end.
// A stream of 2^31 bytes or more ends the process ("stream too large").
std::int32_t get_file_size(std::FILE *stream);

// Reads the whole stream into a new heap buffer of exactly its size, which
// the caller releases with free; the size is stored through size_out unless
// it is null. The stream is left at its end.
std::uint8_t *get_whole_file(std::FILE *stream, std::int32_t *size_out);

// Copies length bytes from file_offset in source to destination's current
// position, in blocks of at most 2048 bytes; a block read short is not
// written. The destination is neither flushed nor closed.
void dump(std::FILE *source, std::FILE *destination, std::int32_t file_offset,
          std::uint32_t length);

// A source file's bare name, held by value: room for the longest name a
// report can carry, with its terminator.
struct source_name {
    char text[32];
};

// The last component of path, after its last '/' or '\'. Evaluated while
// compiling (see MARKPEEK_SOURCE_NAME), where a name too long for
// source_name is an error, so that only the name reaches the binary, never
// the path that __FILE__ holds.
constexpr source_name bare_source_name(const char *path)
{
    const char *start = path;
    for (const char *p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            start = p + 1;
        }
    }
    source_name name{};
    int length = 0;
    while (start[length] != '\0') {
        name.text[length] = start[length];
        ++length;
    }
    name.text[length] = '\0';
    return name;
}

// The bare name of the source file in which it stands: the compiler's own
// where it has one (g++ 12, clang 9 and later), else its copy in static
// storage made while compiling.
#if defined(__FILE_NAME__)
#define MARKPEEK_SOURCE_NAME __FILE_NAME__
#else
#define MARKPEEK_SOURCE_NAME                                                   \
    ([] {                                                                      \
        static constexpr source_name name = bare_source_name(__FILE__);       \
        return name.text;                                                      \
    }())
#endif

#endif
