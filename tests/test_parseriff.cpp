// SPDX-License-Identifier: MIT
// Tests of src/parseriff.cpp: the RIFF/WAVE form check and the chunk walk,
// on fixtures written by riff_writer, and the diagnostics each refusal ends
// the process with.
#include "parseriff.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace {

using testing::ExitedWithCode;

// Feeds small hand-built streams to check_riff_wave and find_chunks and compares the offsets,
// sizes and results they give back. Layouts that find_chunks refuses come back as a result of 1
// and are checked in this process, while a bad form or a bad range ends the process and is checked
// in a death-test child by its exact diagnostic. The expected offsets are worked out by hand from
// the shared chunk constants, so changing the size of one of those moves the numbers in the
// tables. Each walk gets its own copy of a descriptor table, because find_chunks writes its
// findings into it.
constexpr std::uint32_t id_of(const char (&code)[5])
{
    // The first character lands in the top byte, so "RIFF" gives 0x52494646. Going through uint8_t
    // first matters where char is signed: a character of 0x80 or above would otherwise sign-extend
    // and set all the bits above it.
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

TEST(CheckRiffWave, IdentifiersAsNumbers)
{
    EXPECT_EQ(ID_RIFF, id_of("RIFF"));
    EXPECT_EQ(ID_WAVE, id_of("WAVE"));
}

TEST(CheckRiffWave, AcceptsAFormThatFits)
{
    // Both start at -1, a value no accepted form gives, so a pass shows that they were written.
    std::int32_t start = -1;
    std::int32_t end = -1;
    std::FILE *f = open_bytes(worked_layout());
    // The worked form is 12 bytes of header and chunks of 24, 36 and 12 bytes, which makes 84.
    check_riff_wave(f, &start, &end);
    EXPECT_EQ(start, 12);
    EXPECT_EQ(end, 84);
    // Either output may be null. The stream has already been read from here, so this also shows
    // that a second check works wherever the first one left the position.
    check_riff_wave(f, nullptr, nullptr);
    std::fclose(f);

    // Bytes after the form are not part of it.
    f = open_bytes(cat({worked_layout(), bytes(16, 0xEE)}));
    // The stream now has 100 bytes, yet end stays at 84 because it follows the size field: 76 plus
    // the 8 bytes of identifier and size.
    check_riff_wave(f, &start, &end);
    EXPECT_EQ(end, 84);
    std::fclose(f);
}

TEST(CheckRiffWave, Rejects)
{
    struct reject_case {
        const char *name;
        bytes content;
        // The function the diagnostic names. Short input is reported by get_32_be, so the
        // four-byte "RIFX" case shows that the identifier is judged before the size is read.
        const char *func;
        const char *tail;
    };
    const bytes worked = worked_layout();
    // The largest form size guards against a wrapped sum: 0xFFFFFFFF + 8 is 7 in 32 bits, which
    // would seem to fit in the stream.
    const reject_case cases[] = {
        {"empty", {}, "get_32_be", ":fread: unexpected EOF"},
        {"3 bytes", text("RIF"), "get_32_be", ":fread: unexpected EOF"},
        {"10 bytes", cat({text("RIFF"), le32(76), text("WA")}), "get_32_be", ":fread: unexpected EOF"},
        {"4 bytes not RIFF", text("RIFX"), "check_riff_wave", ": not RIFF"},
        {"RIFX", cat({text("RIFX"), bytes(worked.begin() + 4, worked.end())}), "check_riff_wave",
         ": not RIFF"},
        {"RF64", cat({text("RF64"), bytes(worked.begin() + 4, worked.end())}), "check_riff_wave",
         ": not RIFF"},
        // Form types that sort below "WAVE" and above it.
        {"AVI", riff(chunk("avih", bytes(8, 0)), "AVI "), "check_riff_wave", ": RIFF is not WAVE"},
        {"WAVF", cat({riff_header(76, "WAVF"), bytes(worked.begin() + 12, worked.end())}),
         "check_riff_wave", ": RIFF is not WAVE"},
        {"one byte short", bytes(worked.begin(), worked.end() - 1), "check_riff_wave",
         ": RIFF truncated"},
        {"largest form size", cat({riff_header(0xFFFFFFFF), bytes(worked.begin() + 12, worked.end())}),
         "check_riff_wave", ": RIFF truncated"},
    };
    for (const reject_case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is opened inside the death-test statement, so it belongs to the child and
        // goes away when that exits. The source name expected follows from the function, as
        // get_32_be reports from util.cpp.
        EXPECT_EXIT(check_riff_wave(open_bytes(c.content), nullptr, nullptr), ExitedWithCode(1),
                    is_diagnostic(c.func == std::string("check_riff_wave") ? "parseriff.cpp"
                                                                           : "util.cpp",
                                  c.func, c.tail));
    }
}

struct want_desc {
    std::int32_t found;
    std::int32_t data_offset;
    std::uint32_t data_size;
};

struct walk_case {
    const char *name;
    bytes body; // the chunks; the range is all of it, after a 12-byte header
    std::vector<chunk_desc> descs;
    // With 0, a chunk that matches no descriptor makes the walk return 1; otherwise it is stepped
    // over.
    int skip_unknown;
    int want_result;
    // One entry per descriptor, in table order. Refused walks are checked too: chunks met before
    // the refusal stay recorded.
    std::vector<want_desc> want;
    // The count handed to find_chunks, when it is not the table's size.
    std::optional<std::int32_t> desc_count = std::nullopt;
};

chunk_desc wanted(const char (&code)[5], int optional = 0, int repeatable = 0)
{
    // found, data_offset and data_size start as junk to show they are reset.
    return {id_of(code), optional, repeatable, 7, 99, 99};
}

// Only "cue " may be missing, and none of the three may repeat.
const std::vector<chunk_desc> fmt_cue_data = {wanted("fmt "), wanted("cue ", 1), wanted("data")};
// With its 8-byte header this takes 24 bytes; cue28 takes 36, data4 12 and list10 18.
const bytes fmt16 = chunk("fmt ", bytes(16, 1));
const bytes cue28 = chunk("cue ", bytes(28, 2));
const bytes data4 = chunk("data", bytes(4, 3));
const bytes list10 = chunk("LIST", bytes(10, 4));
// What a reset descriptor holds when nothing matched. The offset is -1, which no real chunk can
// have.
constexpr want_desc absent = {0, -1, 0};

// Offsets point at chunk data, past the 8-byte header: in the worked layout "cue " data is at 12 +
// 24 + 8 = 44. A 17-byte chunk takes 8 + 17 + 1 = 26 with its pad byte. The size 0xFFFFFFF8 is
// chosen because adding the header's 8 wraps to 0 in 32 bits. The table must stay below the
// constants it copies, which are initialised in order of definition.
const walk_case walk_cases[] = {
    {"worked layout", cat({fmt16, cue28, data4}), fmt_cue_data, 1, 0,
     {{1, 20, 16}, {1, 44, 28}, {1, 80, 4}}},
    {"any order", cat({data4, cue28, fmt16}), fmt_cue_data, 1, 0,
     {{1, 68, 16}, {1, 32, 28}, {1, 20, 4}}},
    {"unknown chunks stepped over", cat({list10, fmt16, list10, data4, list10}), fmt_cue_data, 1,
     0, {{1, 38, 16}, absent, {1, 80, 4}}},
    {"unknown chunk refused", cat({fmt16, list10, data4}), fmt_cue_data, 0, 1,
     {{1, 20, 16}, absent, absent}},
    {"named chunks only, unknown refused", cat({fmt16, cue28, data4}), fmt_cue_data, 0, 0,
     {{1, 20, 16}, {1, 44, 28}, {1, 80, 4}}},
    {"optional chunk missing", cat({fmt16, data4}), fmt_cue_data, 1, 0,
     {{1, 20, 16}, absent, {1, 44, 4}}},
    {"required chunk missing", cat({fmt16, cue28}), fmt_cue_data, 1, 1,
     {{1, 20, 16}, {1, 44, 28}, absent}},
    {"second fmt refused", cat({fmt16, data4, chunk("fmt ", bytes(2, 0))}), fmt_cue_data, 1, 1,
     {{1, 20, 16}, absent, {1, 44, 4}}},
    {"second fmt when repeatable", cat({fmt16, data4, chunk("fmt ", bytes(2, 0))}),
     {wanted("fmt ", 0, 1), wanted("data")}, 1, 0, {{1, 20, 16}, {1, 44, 4}}},
    {"two descriptors, one id", cat({fmt16, data4}), {wanted("fmt "), wanted("fmt ", 1)}, 1, 0,
     {{1, 20, 16}, {1, 20, 16}}},
    {"two descriptors, one repeatable", cat({fmt16, fmt16}),
     {wanted("fmt ", 0, 1), wanted("fmt ")}, 1, 1, {{1, 20, 16}, {1, 20, 16}}},
    {"two descriptors, both repeatable", cat({fmt16, fmt16}),
     {wanted("fmt ", 0, 1), wanted("fmt ", 0, 1)}, 1, 0, {{1, 20, 16}, {1, 20, 16}}},
    {"letter case differs", cat({chunk("FMT ", bytes(16, 0))}), {wanted("fmt ", 1)}, 1, 0,
     {absent}},
    {"letter case differs, unknown refused", cat({chunk("Fmt ", bytes(16, 0))}),
     {wanted("fmt ", 1)}, 0, 1, {absent}},
    {"odd size and its pad byte", cat({chunk("fmt ", bytes(17, 1)), data4}), fmt_cue_data, 1, 0,
     {{1, 20, 17}, absent, {1, 12 + 26 + 8, 4}}},
    {"final pad byte missing", cat({data4, fmt16, chunk_header("LIST", 3), {1, 2, 3}}),
     fmt_cue_data, 1, 0, {{1, 32, 16}, absent, {1, 20, 4}}},
    {"chunk past the range", cat({fmt16, data4, chunk_header("LIST", 0xFFFFFFF8)}), fmt_cue_data,
     1, 1, {{1, 20, 16}, absent, {1, 44, 4}}},
    {"chunk one byte past the range", cat({fmt16, chunk_header("data", 5), bytes(4, 0)}),
     fmt_cue_data, 1, 1, {{1, 20, 16}, absent, absent}},
    {"empty range, all optional", {}, {wanted("fmt ", 1), wanted("cue ", 1)}, 1, 0,
     {absent, absent}},
    {"empty range, one required", {}, fmt_cue_data, 1, 1, {absent, absent, absent}},
    {"empty table", cat({fmt16, data4}), {}, 1, 0, {}},
    {"empty table, unknown refused", cat({fmt16}), {}, 0, 1, {}},
    // A count below 0 is an empty table: no descriptor is read or reset.
    {"negative count", cat({fmt16, data4}), fmt_cue_data, 1, 0,
     {{7, 99, 99}, {7, 99, 99}, {7, 99, 99}}, -1},
};

TEST(FindChunks, Layouts)
{
    for (const walk_case &c : walk_cases) {
        SCOPED_TRACE(c.name);
        bytes stream = riff(c.body);
        std::FILE *f = open_bytes(stream);
        std::vector<chunk_desc> descs = c.descs;
        int result = find_chunks(f, 12, static_cast<std::int32_t>(stream.size()), descs.data(),
                                 c.desc_count.value_or(static_cast<std::int32_t>(descs.size())),
                                 c.skip_unknown);
        EXPECT_EQ(result, c.want_result);
        // Stops the test here on a mismatch, since the loop below indexes want by descriptor.
        ASSERT_EQ(descs.size(), c.want.size());
        for (std::size_t d = 0; d < descs.size(); ++d) {
            SCOPED_TRACE("descriptor " + std::to_string(d));
            // The first three fields are the caller's request and must come back unchanged; only
            // the last three are results.
            EXPECT_EQ(descs[d].id, c.descs[d].id);
            EXPECT_EQ(descs[d].optional, c.descs[d].optional);
            EXPECT_EQ(descs[d].repeatable, c.descs[d].repeatable);
            EXPECT_EQ(descs[d].found, c.want[d].found);
            EXPECT_EQ(descs[d].data_offset, c.want[d].data_offset);
            EXPECT_EQ(descs[d].data_size, c.want[d].data_size);
        }
        std::fclose(f);
    }
}

TEST(FindChunks, BytesLeftAfterTheLastChunk)
{
    // One to seven bytes cannot hold a chunk header, so the walk is refused even though both
    // required chunks were found.
    for (int left = 0; left <= 8; ++left) {
        SCOPED_TRACE(std::to_string(left) + " bytes left");
        bytes stream = riff(cat({fmt16, data4, bytes(static_cast<std::size_t>(left), 0)}));
        std::FILE *f = open_bytes(stream);
        std::vector<chunk_desc> descs = fmt_cue_data;
        int result = find_chunks(f, 12, static_cast<std::int32_t>(stream.size()), descs.data(), 3, 1);
        // Eight zero bytes make a chunk header of an unnamed, empty chunk.
        EXPECT_EQ(result, left == 0 || left == 8 ? 0 : 1);
        std::fclose(f);
    }
}

TEST(FindChunks, RangeFromTheStart)
{
    // Chunks with no form header before them: the range may start at 0.
    const bytes stream = cat({fmt16, data4});
    std::FILE *f = open_bytes(stream);
    std::vector<chunk_desc> descs = fmt_cue_data;
    // The missing "cue " is optional, so the result is 0. Data offsets count from the start of the
    // stream: 0 + 8, then 24 + 8.
    EXPECT_EQ(find_chunks(f, 0, static_cast<std::int32_t>(stream.size()), descs.data(), 3, 0), 0);
    EXPECT_EQ(descs[0].data_offset, 8);
    EXPECT_EQ(descs[2].data_offset, 32);
    std::fclose(f);
}

TEST(FindChunks, BadRange)
{
    std::vector<chunk_desc> descs = fmt_cue_data;
    // The layout and table are good, so only the range can end the process. An end one below start
    // is refused, while the empty ranges in walk_cases, where the two are equal, are walked.
    auto walk = [&](std::int32_t start, std::int32_t end) {
        find_chunks(open_bytes(worked_layout()), start, end, descs.data(), 3, 1);
    };
    const auto bad = is_diagnostic("parseriff.cpp", "find_chunks", ": bad range");
    EXPECT_EXIT(walk(-1, 84), ExitedWithCode(1), bad);
    EXPECT_EXIT(walk(12, 11), ExitedWithCode(1), bad);
}

} // namespace
