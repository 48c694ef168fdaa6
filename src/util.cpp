// SPDX-License-Identifier: MIT
// The utilities under the RIFF parser and the command: the one-line fatal
// reports, byte-order codecs, checked positioned reads, the stream size,
// the whole-file load and the block-wise range copy.
#include "util.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int EXIT_FAILED = 1;
constexpr char EOF_TEXT[] = "unexpected EOF\n";
constexpr std::uint32_t DUMP_BLOCK_SIZE = 2048;

// Pushes out what stdout still holds, so that the listing comes before the
// diagnostic. False when that write fails too. errno is kept, so that the
// report describes its own failure, not the flush's.
bool flush_stdout()
{
    int saved = errno;
    bool flushed = std::fflush(stdout) == 0;
    errno = saved;
    return flushed;
}

// Writes the "file:line:func:what: " prefix and pushes it out before the
// system's text follows; returns errno as it was before these writes.
int write_prefix(const char *file, int line, const char *func, const char *what)
{
    int saved = errno;
    std::fprintf(stderr, "%s:%d:%s:%s: ", file, line, func, what);
    std::fflush(stderr);
    return saved;
}

// Ends the process once the diagnostic is out. While stdout is sound, exit
// also flushes the other streams (dump's destination). Once a write to
// stdout has failed, _Exit: exit would flush stdout again, and a C library
// may still hold bytes that it would then write after the gap the failure
// left.
[[noreturn]] void end_failed(bool stdout_sound)
{
    std::fflush(stderr);
    if (stdout_sound)
        std::exit(EXIT_FAILED);
    std::_Exit(EXIT_FAILED);
}

} // namespace

void report_msg(const char *file, int line, const char *func, const char *message)
{
    bool stdout_sound = flush_stdout();
    std::fprintf(stderr, "%s:%d:%s: %s\n", file, line, func, message);
    end_failed(stdout_sound);
}

void report_sys(const char *file, int line, const char *func, const char *what)
{
    bool stdout_sound = flush_stdout();
    errno = write_prefix(file, line, func, what);
    std::perror(nullptr);
    end_failed(stdout_sound);
}

void report_sys_stdout_failed(const char *file, int line, const char *func, const char *what)
{
    errno = write_prefix(file, line, func, what);
    std::perror(nullptr);
    end_failed(false);
}

void report_stream(const char *file, int line, const char *func, std::FILE *stream,
                   const char *op)
{
    bool stdout_sound = flush_stdout();
    int saved = write_prefix(file, line, func, op);
    if (std::feof(stream)) {
        std::fwrite(EOF_TEXT, 1, sizeof EOF_TEXT - 1, stderr);
    } else {
        errno = saved;
        std::perror(op);
    }
    end_failed(stdout_sound);
}

int decode_16_be(const std::uint8_t *src)
{
    return (src[0] << 8) | src[1];
}

int decode_16_le(const std::uint8_t *src)
{
    return (src[1] << 8) | src[0];
}

std::uint32_t decode_32_be(const std::uint8_t *src)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | src[i];
    return value;
}

std::uint32_t decode_32_le(const std::uint8_t *src)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | src[i];
    return value;
}

std::uint64_t decode_64_be(const std::uint8_t *src)
{
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | src[i];
    return value;
}

void encode_16_be(std::uint16_t value, std::uint8_t *dst)
{
    dst[1] = static_cast<std::uint8_t>(value & 0xFFu);
    dst[0] = static_cast<std::uint8_t>(value >> 8);
}

void encode_16_le(std::uint16_t value, std::uint8_t *dst)
{
    dst[0] = static_cast<std::uint8_t>(value & 0xFFu);
    dst[1] = static_cast<std::uint8_t>(value >> 8);
}

void encode_32_be(std::uint32_t value, std::uint8_t *dst)
{
    for (int i = 3; i >= 0; --i) {
        dst[i] = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

void encode_32_le(std::uint32_t value, std::uint8_t *dst)
{
    for (int i = 0; i < 4; ++i) {
        dst[i] = static_cast<std::uint8_t>(value & 0xFFu);
        value >>= 8;
    }
}

int get_byte(std::FILE *stream)
{
    std::uint8_t buf[1];
    if (std::fread(buf, 1, sizeof buf, stream) != sizeof buf)
        fail_stream(stream, "fread");
    return buf[0];
}

int get_16_be(std::FILE *stream)
{
    std::uint8_t buf[2];
    if (std::fread(buf, 1, sizeof buf, stream) != sizeof buf)
        fail_stream(stream, "fread");
    return decode_16_be(buf);
}

int get_16_le(std::FILE *stream)
{
    std::uint8_t buf[2];
    if (std::fread(buf, 1, sizeof buf, stream) != sizeof buf)
        fail_stream(stream, "fread");
    return decode_16_le(buf);
}

std::uint32_t get_32_be(std::FILE *stream)
{
    std::uint8_t buf[4];
    if (std::fread(buf, 1, sizeof buf, stream) != sizeof buf)
        fail_stream(stream, "fread");
    return decode_32_be(buf);
}

std::uint32_t get_32_le(std::FILE *stream)
{
    std::uint8_t buf[4];
    if (std::fread(buf, 1, sizeof buf, stream) != sizeof buf)
        fail_stream(stream, "fread");
    return decode_32_le(buf);
}

std::uint64_t get_64_be(std::FILE *stream)
{
    std::uint8_t buf[8];
    if (std::fread(buf, 1, sizeof buf, stream) != sizeof buf)
        fail_stream(stream, "fread");
    return decode_64_be(buf);
}

void get_bytes(std::FILE *stream, void *buffer, std::int32_t length)
{
    // A negative count would become a huge size_t and overrun the buffer.
    if (length < 0)
        fail_msg("negative length");
    auto want = static_cast<std::size_t>(length);
    if (std::fread(buffer, 1, want, stream) != want)
        fail_stream(stream, "fread");
}

int get_byte_seek(std::int32_t file_offset, std::FILE *stream)
{
    if (std::fseek(stream, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    return get_byte(stream);
}

int get_16_be_seek(std::int32_t file_offset, std::FILE *stream)
{
    if (std::fseek(stream, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    return get_16_be(stream);
}

int get_16_le_seek(std::int32_t file_offset, std::FILE *stream)
{
    if (std::fseek(stream, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    return get_16_le(stream);
}

std::uint32_t get_32_be_seek(std::int32_t file_offset, std::FILE *stream)
{
    if (std::fseek(stream, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    return get_32_be(stream);
}

std::uint32_t get_32_le_seek(std::int32_t file_offset, std::FILE *stream)
{
    if (std::fseek(stream, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    return get_32_le(stream);
}

std::uint64_t get_64_be_seek(std::int32_t file_offset, std::FILE *stream)
{
    if (std::fseek(stream, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    return get_64_be(stream);
}

void get_bytes_seek(std::int32_t file_offset, std::FILE *stream, void *buffer,
                    std::int32_t length)
{
    if (std::fseek(stream, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    get_bytes(stream, buffer, length);
}

std::int32_t get_file_size(std::FILE *stream)
{
    // Offsets are 32-bit, so a stream of 2^31 bytes or more would wrap every
    // position in it. Where long is 32 bits, ftell cannot say so itself (it
    // fails, or on some hosts wraps silently), so first look for a byte at
    // the first offset past the range: seeking there needs only 31 bits.
    if (std::fseek(stream, INT32_MAX, SEEK_SET) != 0)
        fail_sys("fseek");
    std::uint8_t probe[1];
    if (std::fread(probe, 1, sizeof probe, stream) == sizeof probe)
        fail_msg("stream too large");
    if (std::ferror(stream))
        fail_stream(stream, "fread");

    if (std::fseek(stream, 0, SEEK_END) != 0)
        fail_sys("fseek");
    long size = std::ftell(stream);
    if (size == -1)
        fail_sys("ftell");
    return static_cast<std::int32_t>(size);
}

std::uint8_t *get_whole_file(std::FILE *stream, std::int32_t *size_out)
{
    std::int32_t size = get_file_size(stream);
    if (size_out != nullptr)
        *size_out = size;
    auto *buffer = static_cast<std::uint8_t *>(std::malloc(static_cast<std::size_t>(size)));
    if (buffer == nullptr)
        fail_sys("malloc");
    get_bytes_seek(0, stream, buffer, size);
    return buffer;
}

void dump(std::FILE *source, std::FILE *destination, std::int32_t file_offset,
          std::uint32_t length)
{
    std::uint8_t block[DUMP_BLOCK_SIZE];
    if (std::fseek(source, file_offset, SEEK_SET) != 0)
        fail_sys("fseek");
    while (length != 0) {
        std::size_t n = length < DUMP_BLOCK_SIZE ? length : DUMP_BLOCK_SIZE;
        if (std::fread(block, 1, n, source) != n)
            fail_stream(source, "fread");
        if (std::fwrite(block, 1, n, destination) != n)
            fail_stream(destination, "fwrite");
        length -= static_cast<std::uint32_t>(n);
    }
}
