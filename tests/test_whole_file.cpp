// SPDX-License-Identifier: MIT
// Tests of src/util.cpp's whole-stream functions: get_whole_file, which
// loads a stream, and dump, which copies a range of one stream to another
// in blocks.
#include "test_support.hpp"
#include "util.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ExitedWithCode;

// Makes n bytes whose pattern does not repeat from block to block. With i * 7 alone the low byte
// would recur every 256 positions, so all 2048-byte blocks would look alike and a block copied
// from the wrong place could still compare equal. The i / 256 term shifts each run of 256 by one:
// byte 0 is 0, byte 256 is 1 and byte 2048 is 8.
bytes counting(std::size_t n)
{
    bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return b;
}

TEST(Dump, CopiesInBlocksOfAtMost2048)
{
    // The destination records the size of every write it receives.
    // Unbuffered, each fwrite reaches it whole, so the sizes are dump's
    // blocks.
    if (const char *why = no_custom_streams())
        GTEST_SKIP() << why;
    struct dump_case {
        std::int32_t offset;
        std::uint32_t length;
        std::vector<std::size_t> blocks;
    };
    // The first length splits as 2048 + 2048 + 904 = 5000. Offset 6000 is exactly the end of the
    // source, and 9000 lies beyond it.
    const dump_case cases[] = {
        {100, 5000, {2048, 2048, 904}},
        {0, 2048, {2048}},
        {7, 1, {1}},
        {6000, 0, {}},
        {9000, 0, {}}, // a seek past the end with nothing to copy is no failure
    };
    const bytes source_bytes = counting(6000);
    for (const dump_case &c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
        std::FILE *source = open_bytes(source_bytes);
        write_log log;
        std::FILE *dest = logging_stream(&log);
        dump(source, dest, c.offset, c.length);
        EXPECT_EQ(log.sizes, c.blocks);
        // With offset 9000 the iterators below would be formed beyond the 6000-byte vector, which
        // is undefined even for an empty range.
        if (c.length != 0) {
            EXPECT_EQ(log.content, bytes(source_bytes.begin() + c.offset,
                                         source_bytes.begin() + c.offset + static_cast<long>(c.length)));
        }
        // The position shows that the seek happens even for a zero length: the last case must end
        // at 9000.
        EXPECT_EQ(std::ftell(source), c.offset + static_cast<long>(c.length));
        std::fclose(dest);
        std::fclose(source);
    }
}

TEST(Dump, SeekFailures)
{
    std::string einval = std::strerror(EINVAL);
    // Runs only inside EXPECT_EXIT, whose child process ends with the call, so neither stream is
    // closed here.
    auto dump_to_null = [](std::int32_t offset, std::uint32_t length) {
        dump(open_bytes(counting(100)), std::fopen(null_device(), "wb"), offset, length);
    };
    EXPECT_EXIT(dump_to_null(-1, 10), ExitedWithCode(1),
                is_diagnostic("util.cpp", "dump", ":fseek: " + einval));
    // A zero length does not skip the seek, so a negative offset is still fatal.
    EXPECT_EXIT(dump_to_null(-1, 0), ExitedWithCode(1),
                is_diagnostic("util.cpp", "dump", ":fseek: " + einval));
}

TEST(Dump, ShortWriteNamesTheReason)
{
    if (const char *why = no_full_device())
        GTEST_SKIP() << why;
    auto dump_to_full = [] {
        std::FILE *full = std::fopen(full_device(), "wb");
        // Unbuffered, the 100 bytes go to the device during fwrite. In a buffer they would fit,
        // and the error would appear only at a later flush.
        std::setvbuf(full, nullptr, _IONBF, 0);
        dump(open_bytes(counting(100)), full, 0, 100);
    };
    EXPECT_EXIT(dump_to_full(), ExitedWithCode(1),
                is_diagnostic("util.cpp", "dump",
                              std::string(":fwrite: fwrite: ") + std::strerror(ENOSPC)));
}

TEST(Dump, RangePastTheEndWritesOnlyWholeBlocks)
{
    // From offset 100 there are 4900 bytes left. Two blocks take 4096, then 904 are wanted but 804
    // remain, so the read fails and those 804 are not written.
    const bytes source_bytes = counting(5000);
    std::string out = scratch_path("partial.bin");
    EXPECT_EXIT(
        {
            std::FILE *dest = std::fopen(out.c_str(), "wb");
            dump(open_bytes(source_bytes), dest, 100, 5000);
        },
        ExitedWithCode(1), is_diagnostic("util.cpp", "dump", ":fread: unexpected EOF"));
    std::string written = read_text(out);
    EXPECT_EQ(written, std::string(source_bytes.begin() + 100, source_bytes.begin() + 100 + 4096));
}

TEST(GetWholeFile, LoadsEveryByte)
{
    // More than 65535 bytes, so a size cut to 16 bits would show.
    const bytes content = counting(70000);
    std::FILE *f = open_bytes(content);
    std::int32_t size = -1;
    std::uint8_t *buf = get_whole_file(f, &size);
    EXPECT_EQ(size, 70000);
    EXPECT_EQ(bytes(buf, buf + size), content);
    EXPECT_EQ(std::ftell(f), 70000);
    std::free(buf);

    // The first call left the stream at its end, so this one succeeds only by going back to the
    // start. The size pointer may be null.
    buf = get_whole_file(f, nullptr);
    EXPECT_EQ(bytes(buf, buf + content.size()), content);
    std::free(buf);
    std::fclose(f);
}

TEST(GetWholeFile, EmptyStream)
{
    std::FILE *f = open_bytes({});
    std::int32_t size = -1;
    std::uint8_t *buf = get_whole_file(f, &size);
    EXPECT_EQ(size, 0);
    EXPECT_NE(buf, nullptr); // this C library's malloc(0) gives a pointer
    std::free(buf);
    std::fclose(f);
}

TEST(GetWholeFile, AllocationFailure)
{
    if (const char *why = no_address_space_limit())
        GTEST_SKIP() << why;
    std::string path = sparse_fixture("gib.bin", std::int64_t{1} << 30, {});
    auto load_with_little_memory = [&path] {
        // Set inside the child process, so the test process keeps its own address space. The 1 GiB
        // file cannot fit in 256 MiB.
        limit_address_space(std::size_t{256} << 20);
        get_whole_file(std::fopen(path.c_str(), "rb"), nullptr);
    };
    limit_started_allocations(std::size_t{256} << 20);
    EXPECT_EXIT(load_with_little_memory(), ExitedWithCode(1),
        is_diagnostic("util.cpp", "get_whole_file",
                      std::string(":malloc: ") + std::strerror(ENOMEM)));
    limit_started_allocations(0);
}

} // namespace
