// SPDX-License-Identifier: MIT
// Tests of src/util.cpp: the field decoders and readers, the encoders, the
// file size, and the form and order of its diagnostics, most of which end
// the process and so run as death tests.
#include "test_support.hpp"
#include "util.hpp"

#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ExitedWithCode;

using decoder = std::uint64_t (*)(const std::uint8_t *);
using reader = std::uint64_t (*)(std::FILE *);
using seek_reader = std::uint64_t (*)(std::int32_t, std::FILE *);

struct field_case {
    const char *reader_name;
    decoder decode; // null for get_byte, which has none
    reader get;
    seek_reader get_seek;
    bytes in;
    std::uint64_t want;
};

#define READERS(w)                                                                 \
    "get_" #w, [](const std::uint8_t *p) { return std::uint64_t(decode_##w(p)); },   \
        [](std::FILE *f) { return std::uint64_t(get_##w(f)); },                      \
        [](std::int32_t o, std::FILE *f) { return std::uint64_t(get_##w##_seek(o, f)); }

const field_case field_cases[] = {
    {"get_byte", nullptr, [](std::FILE *f) { return std::uint64_t(get_byte(f)); },
     [](std::int32_t o, std::FILE *f) { return std::uint64_t(get_byte_seek(o, f)); }, {0xFF}, 255},
    {READERS(32_be), {0x52, 0x49, 0x46, 0x46}, 0x52494646},
    {READERS(32_le), {0x52, 0x49, 0x46, 0x46}, 0x46464952},
    {READERS(16_le), {0x34, 0x12}, 0x1234},
    {READERS(16_be), {0x34, 0x12}, 0x3412},
    {READERS(16_be), {0xFF, 0xFF}, 65535},
    {READERS(16_le), {0xFF, 0xFF}, 65535},
    {READERS(32_le), {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
    {READERS(64_be), {0, 0, 0, 1, 0, 0, 0, 2}, 0x0000000100000002},
    {READERS(64_be), {0x80, 0, 0, 0, 0, 0, 0, 0xFF}, 0x80000000000000FF},
};

// Fields are placed after three bytes of other data and before one more, so
// an off-by-one in offset or width shows up in the value.
bytes around(const bytes &field)
{
    return cat({{0xA1, 0xA2, 0xA3}, field, {0xA4}});
}

TEST(Fields, DecodeAndReadAtAnyPosition)
{
    for (const field_case &c : field_cases) {
        SCOPED_TRACE(c.reader_name);
        if (c.decode != nullptr) {
            EXPECT_EQ(c.decode(c.in.data()), c.want);
        }

        std::FILE *f = open_bytes(around(c.in));
        EXPECT_EQ(c.get_seek(3, f), c.want);
        EXPECT_EQ(std::ftell(f), 3 + static_cast<long>(c.in.size()));
        ASSERT_EQ(std::fseek(f, 3, SEEK_SET), 0);
        EXPECT_EQ(c.get(f), c.want);
        EXPECT_EQ(std::ftell(f), 3 + static_cast<long>(c.in.size()));
        std::fclose(f);
    }
}

TEST(Fields, ShortReadEndsUnderThePlainReadersName)
{
    for (const field_case &c : field_cases) {
        SCOPED_TRACE(c.reader_name);
        // One byte fewer than the field needs, starting at offset 1.
        bytes content = cat({{0}, bytes(c.in.begin(), c.in.end() - 1)});
        EXPECT_EXIT(c.get_seek(1, open_bytes(content)), ExitedWithCode(1),
                    is_diagnostic("util.cpp", c.reader_name, ":fread: unexpected EOF"));
    }
}

TEST(Fields, SeekPastEndFailsOnlyAtTheRead)
{
    EXPECT_EXIT(get_16_le_seek(1000, open_bytes({1, 2})), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_16_le", ":fread: unexpected EOF"));
}

TEST(Fields, NegativeOffsetEndsInTheSeekTwin)
{
    std::string einval = std::strerror(EINVAL);
    for (const field_case &c : field_cases) {
        SCOPED_TRACE(c.reader_name);
        EXPECT_EXIT(c.get_seek(-1, open_bytes(around(c.in))), ExitedWithCode(1),
                    is_diagnostic("util.cpp", std::string(c.reader_name) + "_seek", ":fseek: " + einval));
    }
    EXPECT_EXIT(get_bytes_seek(-4, open_bytes({1}), nullptr, 0), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_bytes_seek", ":fseek: " + einval));
}

TEST(Fields, FailedReadEndsUnderThePlainReadersName)
{
    // The read fails, not at end of file: the system's text follows.
    if (const char *why = no_custom_streams())
        GTEST_SKIP() << why;
    const std::string eio = std::string(":fread: fread: ") + std::strerror(EIO);
    auto failing = [](const bytes &content) { return faulty_stream(content, {.reads_from = 0}); };
    for (const field_case &c : field_cases) {
        SCOPED_TRACE(c.reader_name);
        EXPECT_EXIT(c.get_seek(1, failing(around(c.in))), ExitedWithCode(1),
                    is_diagnostic("util.cpp", c.reader_name, eio));
    }
    std::uint8_t buf[2];
    EXPECT_EXIT(get_bytes_seek(1, failing({1, 2, 3}), buf, 2), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_bytes", eio));
}

TEST(Fields, ReadErrorNamesTheSystemReason)
{
    // A stream open only for writing cannot be read: the error indicator is
    // set, not end of file, so the system's text follows the operation.
    if (const char *why = no_read_error_from_write_only_stream())
        GTEST_SKIP() << why;
    std::string ebadf = std::strerror(EBADF);
    EXPECT_EXIT(get_byte(std::fopen(null_device(), "wb")), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_byte", ":fread: fread: " + ebadf));
}

TEST(Fields, ReasonSurvivesAFailingFlushOfStdout)
{
    // Reports flush stdout first; when that flush fails too, the text must
    // still describe the read or seek that failed, not the flush.
    if (const char *why = no_full_device())
        GTEST_SKIP() << why;
    auto with_full_stdout = [](auto fail) {
        if (std::freopen(full_device(), "w", stdout) == nullptr)
            std::exit(99);
        std::printf("pending line\n");
        fail();
    };
    EXPECT_EXIT(with_full_stdout([] { get_byte(std::fopen(null_device(), "wb")); }),
                ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_byte",
                              std::string(":fread: fread: ") + std::strerror(EBADF)));
    EXPECT_EXIT(with_full_stdout([] { get_32_le_seek(-8, open_bytes({})); }), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_32_le_seek",
                              std::string(":fseek: ") + std::strerror(EINVAL)));
}

TEST(Fields, GetBytes)
{
    std::FILE *f = open_bytes({1, 2, 3, 4, 5});
    std::uint8_t buf[3] = {0, 0, 0};
    get_bytes_seek(1, f, buf, 3);
    EXPECT_EQ(bytes(buf, buf + 3), (bytes{2, 3, 4}));
    EXPECT_EQ(std::ftell(f), 4);

    get_bytes_seek(5, f, nullptr, 0); // at the very end: nothing to read, no failure
    EXPECT_EQ(std::ftell(f), 5);
    std::fclose(f);

    EXPECT_EXIT(get_bytes(open_bytes({1, 2}), buf, 3), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_bytes", ":fread: unexpected EOF"));
    EXPECT_EXIT(get_bytes(open_bytes({1, 2}), buf, -1), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_bytes", ": negative length"));
}

TEST(Encoders, WriteExactlyTheirWidth)
{
    struct encode_case {
        const char *name;
        void (*encode)(std::uint32_t, std::uint8_t *);
        std::uint32_t value;
        bytes want;
    };
    // Every byte of the values below is odd, so that a lost low bit shows.
    const encode_case cases[] = {
        {"encode_32_be", [](std::uint32_t v, std::uint8_t *d) { encode_32_be(v, d); }, 0x52494646,
         {0x52, 0x49, 0x46, 0x46}},
        {"encode_32_be", [](std::uint32_t v, std::uint8_t *d) { encode_32_be(v, d); }, 0x01234567,
         {0x01, 0x23, 0x45, 0x67}},
        {"encode_32_le", [](std::uint32_t v, std::uint8_t *d) { encode_32_le(v, d); }, 0x12345678,
         {0x78, 0x56, 0x34, 0x12}},
        {"encode_32_le", [](std::uint32_t v, std::uint8_t *d) { encode_32_le(v, d); }, 0x89ABCDEF,
         {0xEF, 0xCD, 0xAB, 0x89}},
        {"encode_32_be", [](std::uint32_t v, std::uint8_t *d) { encode_32_be(v, d); }, 0xFFFFFFFE,
         {0xFF, 0xFF, 0xFF, 0xFE}},
        {"encode_16_le", [](std::uint32_t v, std::uint8_t *d) { encode_16_le(std::uint16_t(v), d); },
         0x1234, {0x34, 0x12}},
        {"encode_16_le", [](std::uint32_t v, std::uint8_t *d) { encode_16_le(std::uint16_t(v), d); },
         0xA5C3, {0xC3, 0xA5}},
        {"encode_16_be", [](std::uint32_t v, std::uint8_t *d) { encode_16_be(std::uint16_t(v), d); },
         0xFF01, {0xFF, 0x01}},
        {"encode_16_be", [](std::uint32_t v, std::uint8_t *d) { encode_16_be(std::uint16_t(v), d); },
         0x3B5D, {0x3B, 0x5D}},
    };
    // The value goes in between two guard bytes on either side, which must
    // stay as they were: an encoder writes its width and nothing around it.
    constexpr std::size_t GUARD = 2;
    for (const encode_case &c : cases) {
        SCOPED_TRACE(c.name);
        bytes buf(GUARD + c.want.size() + GUARD, 0xAA);
        c.encode(c.value, buf.data() + GUARD);
        bytes want = cat({bytes(GUARD, 0xAA), c.want, bytes(GUARD, 0xAA)});
        EXPECT_EQ(buf, want);
    }
}

TEST(FileSize, SizeAndPosition)
{
    std::FILE *empty = open_bytes({});
    EXPECT_EQ(get_file_size(empty), 0);
    std::fclose(empty);

    std::FILE *f = open_bytes(bytes(10, 7));
    EXPECT_EQ(get_file_size(f), 10);
    EXPECT_EQ(std::ftell(f), 10);
    std::fclose(f);
}

TEST(FileSize, LargestAndTooLarge)
{
    std::FILE *largest = std::fopen(sparse_fixture("max.bin", INT32_MAX, {}).c_str(), "rb");
    EXPECT_EQ(get_file_size(largest), INT32_MAX);
    std::fclose(largest);

    std::string path = sparse_fixture("huge.bin", std::int64_t{1} << 31, {});
    EXPECT_EXIT(get_file_size(std::fopen(path.c_str(), "rb")), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_file_size", ": stream too large"));
}

TEST(FileSize, UnseekableStream)
{
    // The system's text for a seek on a pipe, whatever this C library says.
    errno = 0;
    ASSERT_NE(std::fseek(pipe_reader(), INT32_MAX, SEEK_SET), 0);
    const std::string reason = std::strerror(errno);
    EXPECT_EXIT(get_file_size(pipe_reader()), ExitedWithCode(1),
                is_diagnostic("util.cpp", "get_file_size", ":fseek: " + reason));
}

TEST(FileSize, FailuresNameTheCall)
{
    if (const char *why = no_custom_streams())
        GTEST_SKIP() << why;
    struct failure_case {
        const char *name;
        stream_faults faults;
        std::string tail;
    };
    const std::string eio = std::strerror(EIO);
    const failure_case cases[] = {
        // The look for a byte at offset 2^31 - 1 reads; it must not take a
        // failed read for the end of the stream.
        {"read past the range", {.reads_from = 0}, ":fread: fread: " + eio},
        {"seek to the end", {.seek_to_end = true}, ":fseek: " + eio},
        {"position at the end", {.position = true}, ":ftell: " + eio},
    };
    for (const failure_case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(get_file_size(faulty_stream(bytes(10, 7), c.faults)), ExitedWithCode(1),
                    is_diagnostic("util.cpp", "get_file_size", c.tail));
    }
}

TEST(Reports, EveryFormAfterPendingOutput)
{
    // The file field is the bare name of the source, whatever path the
    // build gave the compiler, and a line still buffered on stdout comes out
    // before the diagnostic of each of the three forms. Both streams share
    // one file to show the order.
    std::string path = scratch_path("report.txt");
    auto both_streams_to = [](const std::string &file) {
        if (std::freopen(file.c_str(), "wb", stdout) == nullptr)
            std::exit(99);
        if (!stderr_to_stdout())
            std::exit(99);
    };
    EXPECT_EXIT(
        {
            both_streams_to(path);
            std::printf("earlier output\n");
            fail_msg("something precise");
        },
        ExitedWithCode(1), testing::_);
    EXPECT_THAT(read_text(path),
                is_diagnostic("test_util.cpp", "TestBody", ": something precise", "earlier output\n"));

    EXPECT_EXIT(
        {
            both_streams_to(path);
            std::printf("earlier output\n");
            get_32_le_seek(-8, open_bytes({}));
        },
        ExitedWithCode(1), testing::_);
    EXPECT_THAT(read_text(path), is_diagnostic("util.cpp", "get_32_le_seek",
                                               std::string(":fseek: ") + std::strerror(EINVAL),
                                               "earlier output\n"));

    EXPECT_EXIT(
        {
            both_streams_to(path);
            std::printf("earlier output\n");
            get_byte(open_bytes({}));
        },
        ExitedWithCode(1), testing::_);
    EXPECT_THAT(read_text(path),
                is_diagnostic("util.cpp", "get_byte", ":fread: unexpected EOF", "earlier output\n"));
}

// After a failed write of stdout, its report writes nothing more there:
// what stdout still holds may no longer follow what reached it.
TEST(Reports, StdoutFailureLeavesPendingOutputUnwritten)
{
    if (const char *why = no_exit_without_flush())
        GTEST_SKIP() << why;
    std::string path = scratch_path("stdout-failed.txt");
    EXPECT_EXIT(
        {
            if (std::freopen(path.c_str(), "wb", stdout) == nullptr || !stderr_to_stdout())
                std::exit(99);
            std::printf("pending output\n");
            errno = ENOSPC;
            fail_sys_stdout_failed("write of output failed");
        },
        ExitedWithCode(1), testing::_);
    EXPECT_THAT(read_text(path),
                is_diagnostic("test_util.cpp", "TestBody",
                              std::string(":write of output failed: ") + std::strerror(ENOSPC)));
}

// A caller may make stderr fully buffered, and some C libraries buffer it
// themselves. Once stdout has failed the process ends without flushing
// streams, yet the whole diagnostic must still come out, not only the part
// written before the system's text.
TEST(Reports, WholeDiagnosticReachesABufferedStderr)
{
    if (const char *why = no_exit_without_flush())
        GTEST_SKIP() << why;
    const std::string path = scratch_path("buffered-stderr.txt");
    const struct {
        const char *name;
        bool needs_full_device;
        void (*fail)();
        std::string diagnostic_tail;
    } cases[] = {
        {"a failed write of stdout", false,
         [] {
             errno = ENOSPC;
             fail_sys_stdout_failed("write of output failed");
         },
         std::string(":write of output failed: ") + std::strerror(ENOSPC)},
        {"a report whose flush of stdout fails", true,
         [] {
             if (std::freopen(full_device(), "w", stdout) == nullptr)
                 std::exit(99);
             std::printf("pending line\n");
             errno = EIO;
             fail_sys("fseek");
         },
         std::string(":fseek: ") + std::strerror(EIO)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_full_device && no_full_device() != nullptr)
            continue;
        EXPECT_EXIT(
            {
                if (std::freopen(path.c_str(), "wb", stderr) == nullptr ||
                    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ) != 0)
                    std::exit(99);
                c.fail();
            },
            ExitedWithCode(1), testing::_);
        EXPECT_THAT(read_text(path), is_diagnostic("test_util.cpp", "operator()", c.diagnostic_tail));
    }
}

// The file field of a report is the source's bare name whatever path the
// compiler was given, on a system of either separator.
TEST(Reports, SourceNameIsThePathsLastComponent)
{
    const struct {
        const char *path;
        const char *name;
    } cases[] = {
        {"util.cpp", "util.cpp"},
        {"src/util.cpp", "util.cpp"},
        {"/build/markpeek-1.0.0/src/parseriff.cpp", "parseriff.cpp"},
        {"C:\\src\\markpeek.cpp", "markpeek.cpp"},
        {"../src\\mixed/markpeek.cpp", "markpeek.cpp"},
        {"src/", ""},
        // Bytes of 0x80 and above, as UTF-8 names hold, in a folder and in
        // the name itself.
        {"/home/zo\xC3\xAB/markpeek/src/util.cpp", "util.cpp"},
        {"src/zo\xC3\xAB.cpp", "zo\xC3\xAB.cpp"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(bare_source_name(c.path).text, c.name) << c.path;
    }
    static constexpr source_name at_compile_time = bare_source_name("/a/b/test_util.cpp");
    EXPECT_STREQ(at_compile_time.text, "test_util.cpp");
    EXPECT_STREQ(MARKPEEK_SOURCE_NAME, "test_util.cpp");
}

} // namespace
