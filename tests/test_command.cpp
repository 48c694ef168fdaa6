// SPDX-License-Identifier: MIT
// Runs the built markpeek on fixture files and checks stdout, stderr and the
// exit status together.
#include "test_support.hpp"

#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

const bytes fmt = chunk("fmt ", fmt_pcm(1, 8000, 16));
const bytes data = chunk("data", bytes(4, 0));
const bytes list = chunk("LIST", cat({fourcc("INFO"), chunk("INAM", text("take 1"))}));
const bytes two_points = cue({{1, 0, 0}, {2, 512, 512}});
const bytes worked = worked_layout();
// What examples/markers.wav holds, as its generator wrote it.
const std::string example_listing = listing_of(markers_points());

bytes wav_with_cue(const bytes &cue_data)
{
    return riff(cat({fmt, chunk("cue ", cue_data), data}));
}

struct command_case {
    const char *name;
    std::vector<std::string> args; // "@" stands for the fixture, "@dir" for a directory
    bytes content;
    std::string out;
    const char *err_file; // null when the run must succeed with nothing on stderr
    const char *err_func;
    std::string err_tail;
};

const std::string no_such_file = std::string(":open of input failed: ") + std::strerror(ENOENT);
const std::string too_few = ": cue chunk holds fewer cue points than its count";

const command_case command_cases[] = {
    // Cue points listed.
    {"WorkedLayout", {"@"}, worked_layout(), "1: 0\n", nullptr, "", ""},
    {"CountZero", {"@"}, wav_with_cue(cue({})), "", nullptr, "", ""},
    {"TwoPoints", {"@"}, wav_with_cue(two_points), "1: 0\n2: 512\n", nullptr, "", ""},
    {"SignedValues", {"@"}, wav_with_cue(cue({{0xFFFFFFFF, 0x80000000, 0}, {0x7FFFFFFF, 0xFFFFFFFF, 0}})),
     "-1: -2147483648\n2147483647: -1\n", nullptr, "", ""},
    {"ListChunksAnyOrder", {"@"},
     riff(cat({list, chunk("cue ", two_points), list, data, list, fmt, list})), "1: 0\n2: 512\n",
     nullptr, "", ""},
    {"OddChunkAndPadByte", {"@"},
     riff(cat({fmt, chunk("fact", bytes(5, 9)), chunk("cue ", two_points), data})),
     "1: 0\n2: 512\n", nullptr, "", ""},
    {"FinalPadByteMissing", {"@"},
     riff(cat({fmt, chunk("cue ", two_points), chunk_header("data", 3), bytes(3, 0)})),
     "1: 0\n2: 512\n", nullptr, "", ""},
    {"BytesAfterTheForm", {"@"}, cat({worked_layout(), bytes(16, 0xEE)}), "1: 0\n", nullptr, "", ""},
    {"ChunkRoomForMoreThanCount", {"@"}, wav_with_cue(cue_counted(1, {{1, 0, 0}, {2, 5, 5}})),
     "1: 0\n", nullptr, "", ""},
    {"PartialPointBeyondCount", {"@"}, wav_with_cue(cat({cue({{1, 0, 0}}), bytes(10, 0)})), "1: 0\n",
     nullptr, "", ""},

    // The command line and the file system.
    {"NoArgument", {}, {}, "", "markpeek.cpp", "main", ": usage: markpeek infile.wav"},
    {"TwoArguments", {"@", "@"}, worked_layout(), "", "markpeek.cpp", "main",
     ": usage: markpeek infile.wav"},
    {"MissingFile", {"/nonexistent/take.wav"}, {}, "", "markpeek.cpp", "main", no_such_file},
    {"HyphenIsAPath", {"-h"}, {}, "", "markpeek.cpp", "main", no_such_file},
    directories_open_as_files()
        ? command_case{"Directory", {"@dir"}, {}, "", "util.cpp", "get_32_be",
                       std::string(":fread: fread: ") + std::strerror(EISDIR)}
        : command_case{"Directory", {"@dir"}, {}, "", "markpeek.cpp", "main",
                       std::string(":open of input failed: ") + std::strerror(EACCES)},

    // The form.
    {"EmptyFile", {"@"}, {}, "", "util.cpp", "get_32_be", ":fread: unexpected EOF"},
    {"NotRiff", {"@"}, cat({text("RIFX"), bytes(80, 0)}), "", "parseriff.cpp", "check_riff_wave",
     ": not RIFF"},
    {"NotWave", {"@"}, riff(chunk("avih", bytes(8, 0)), "AVI "), "", "parseriff.cpp",
     "check_riff_wave", ": RIFF is not WAVE"},
    {"FormTypeInLowerCase", {"@"}, cat({riff_header(76, "wave"), bytes(worked.begin() + 12, worked.end())}),
     "", "parseriff.cpp", "check_riff_wave", ": RIFF is not WAVE"},
    {"Truncated", {"@"}, bytes(worked.begin(), worked.end() - 1), "",
     "parseriff.cpp", "check_riff_wave", ": RIFF truncated"},
    {"FormSizeBelowFour", {"@"}, riff_header(2), "", "parseriff.cpp", "find_chunks", ": bad range"},

    // The chunks.
    {"NoChunks", {"@"}, riff_header(4), "", "markpeek.cpp", "main", ": RIFF parse failed"},
    {"NoDataChunk", {"@"}, riff(cat({fmt, chunk("cue ", two_points)})), "", "markpeek.cpp", "main",
     ": RIFF parse failed"},
    {"NoFmtChunk", {"@"}, riff(cat({chunk("cue ", two_points), data})), "", "markpeek.cpp", "main",
     ": RIFF parse failed"},
    {"TwoCueChunks", {"@"}, riff(cat({fmt, chunk("cue ", two_points), data, chunk("cue ", cue({}))})),
     "", "markpeek.cpp", "main", ": RIFF parse failed"},
    {"ChunkPastTheForm", {"@"}, riff(cat({fmt, chunk("cue ", two_points), chunk_header("data", 0xFFFFFFF8)})),
     "", "markpeek.cpp", "main", ": RIFF parse failed"},
    {"BytesLeftAfterChunks", {"@"}, riff(cat({fmt, chunk("cue ", two_points), data, bytes(3, 0)})), "",
     "markpeek.cpp", "main", ": RIFF parse failed"},
    {"NoCueChunk", {"@"}, riff(cat({fmt, list, data})), "", "markpeek.cpp", "main",
     ": RIFF does not have a cue chunk"},

    // The cue chunk's own size bounds what is read.
    {"CueChunkEmpty", {"@"}, wav_with_cue({}), "", "markpeek.cpp", "main", ": cue chunk too short"},
    {"CueChunkEmptyAtEnd", {"@"}, riff(cat({fmt, data, chunk_header("cue ", 0)})), "",
     "markpeek.cpp", "main", ": cue chunk too short"},
    {"CueChunkThreeBytes", {"@"}, wav_with_cue(bytes(3, 0)), "", "markpeek.cpp", "main",
     ": cue chunk too short"},
    {"CountBeyondChunk", {"@"}, wav_with_cue(cue_counted(3, {{1, 0, 0}, {2, 512, 512}})),
     "1: 0\n2: 512\n", "markpeek.cpp", "main", too_few},
    {"CountTopBitSet", {"@"}, wav_with_cue(cue_counted(0x80000000, {{7, 70, 70}})), "7: 70\n",
     "markpeek.cpp", "main", too_few},
    {"CountWithPartialPoint", {"@"}, wav_with_cue(cat({cue_counted(2, {{1, 0, 0}}), bytes(20, 0)})),
     "1: 0\n", "markpeek.cpp", "main", too_few},
};

void PrintTo(const command_case &c, std::ostream *os)
{
    *os << c.name;
}

class Command : public testing::TestWithParam<command_case> {};

TEST_P(Command, OutputDiagnosticAndStatus)
{
    const command_case &c = GetParam();
    std::vector<std::string> args;
    for (const std::string &a : c.args) {
        if (a == "@")
            args.push_back(fixture(std::string(c.name) + ".wav", c.content));
        else if (a == "@dir")
            args.push_back(scratch_path(""));
        else
            args.push_back(a);
    }
    run_result r = run_markpeek(args);
    EXPECT_EQ(r.out, c.out);
    if (c.err_file == nullptr) {
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    } else {
        EXPECT_THAT(r.err, is_diagnostic(c.err_file, c.err_func, c.err_tail));
        EXPECT_EQ(r.status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Command, testing::ValuesIn(command_cases),
                         [](const testing::TestParamInfo<command_case> &info) {
                             return std::string(info.param.name);
                         });

TEST(CommandOrder, LinesComeBeforeTheDiagnostic)
{
    std::string path = fixture("order.wav", wav_with_cue(cue_counted(3, {{1, 0, 0}, {2, 512, 512}})));
    run_result r = run_markpeek({path}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, is_diagnostic("markpeek.cpp", "main", too_few, "1: 0\n2: 512\n"));
}

TEST(CommandOutput, FullDiskIsAnError)
{
    if (const char *why = no_full_device())
        GTEST_SKIP() << why;
    // Also when the listing ends in a diagnostic of its own, which would
    // otherwise claim that the points it names were listed.
    const std::pair<const char *, bytes> files[] = {
        {"full.wav", worked_layout()},
        {"full-count-too-large.wav", wav_with_cue(cue_counted(3, {{1, 0, 0}}))},
    };
    for (const auto &[name, content] : files) {
        SCOPED_TRACE(name);
        run_result r = run_markpeek({fixture(name, content)}, false, full_device());
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, is_diagnostic("markpeek.cpp", "main",
                                         std::string(":write of output failed: ") +
                                             std::strerror(ENOSPC)));
    }
}

TEST(CommandLimits, LargestFileLists)
{
    // 2^31 - 2 bytes, nearly all of it a sparse data chunk, with the cue
    // chunk at the very end.
    std::string path = sparse_fixture("largest.wav", (std::int64_t{1} << 31) - 2,
                                      sparse_wav((std::int64_t{1} << 31) - 2, two_points));
    run_result r = run_markpeek({path});
    EXPECT_EQ(r.out, "1: 0\n2: 512\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(CommandLimits, FileOfTwoGibibytesIsRefused)
{
    std::string path = sparse_fixture("too-large.wav", std::int64_t{1} << 31,
                                      {{0, riff_header(0x7FFFFFF0)}});
    run_result r = run_markpeek({path});
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, is_diagnostic("util.cpp", "get_file_size", ": stream too large"));
    EXPECT_EQ(r.status, 1);
}

TEST(Example, ListsItsCuePoints)
{
    run_result r = run_markpeek({MARKPEEK_SOURCE_DIR "/examples/markers.wav"});
    EXPECT_EQ(r.out, example_listing);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Example, ListsFromAPathOutsideASCII)
{
    // UTF-8 on every platform: "Café – テスト.wav".
    const std::string name = "Caf\xC3\xA9 \xE2\x80\x93 \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.wav";
    const std::string example = read_text(MARKPEEK_SOURCE_DIR "/examples/markers.wav");
    std::string path = fixture(name, bytes(example.begin(), example.end()));
    run_result r = run_markpeek({path});
    EXPECT_EQ(r.out, example_listing); // and so no carriage return
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Example, IsWhatTheGeneratorWrites)
{
    // The file and its listing, which CI compares packaged programs' output
    // with, are both committed; neither may drift from the generator.
    const char *const regenerate =
        "regenerate with: make_example examples/markers.wav examples/markers.txt";
    std::string shipped = read_text(MARKPEEK_SOURCE_DIR "/examples/markers.wav");
    bytes made = markers_wav();
    EXPECT_TRUE(shipped == std::string(made.begin(), made.end())) << regenerate;
    EXPECT_EQ(read_text(MARKPEEK_SOURCE_DIR "/examples/markers.txt"), example_listing) << regenerate;
}

// Lines "1: 0" to "n: n-1".
std::string numbered(int n)
{
    std::string lines;
    for (int i = 0; i < n; ++i)
        lines += std::to_string(i + 1) + ": " + std::to_string(i) + "\n";
    return lines;
}

// Files written by independent software list exactly the cue points their
// writers were given (conformance/writers/make.sh).
TEST(RealWriters, ListWhatTheWriterPutIn)
{
    const std::string wavex = "10: 0\n30: 3999\n20: 2000\n-2147483648: 1\n";
    const std::pair<const char *, std::string> files[] = {
        {"libsndfile-three.wav", "1: 0\n2: 1600\n3: 3200\n"},
        {"libsndfile-2500.wav", numbered(2500)},
        {"libsndfile-wavex-24.wav", wavex},
        {"wavefile-labelled.wav", "1: 1000\n2: 2000\n3: 3000\n"},
        {"wavefile-chosen-ids.wav", "7: 0\n42: 4000\n-1: -2147483648\n"},
        // Audio::Wav numbers the points in the order they were added.
        {"audiowav-labelled.wav", "1: 3000\n2: 0\n3: 1500\n4: 3999\n"},
        {"audiowav-10000.wav", numbered(10000)},
        // wavenc writes each position in frames at its own rate: the
        // example's 22050 Hz positions double at 44100 Hz.
        {"gstreamer-markers.wav", example_listing},
        {"gstreamer-float.wav", example_listing},
        {"gstreamer-44100.wav", "1: 0\n2: 5512\n3: 11024\n4: 16536\n"},
        // wavparse names each point by its id in eight hex digits, and wavenc
        // reads that name back as a C integer literal, where a leading 0
        // means octal: "00000007" stays 7, "0000002a" (42) stops at the "a"
        // and gives 2, "ffffffff" has no digit and gives 0. Only ids 0 to 7
        // come through unchanged; an id whose name reads back as one already
        // taken (8 and 9 both read as 0) is replaced by a random one.
        {"gstreamer-chosen-ids.wav", "7: 0\n2: 4000\n0: -2147483648\n"},
        // flac and wavpack give back the very bytes they were given.
        {"flac-markers.wav", example_listing},
        {"flac-wavex-24.wav", wavex},
        {"wavpack-markers.wav", example_listing},
        {"wavpack-wavex-24.wav", wavex},
    };
    for (const auto &[name, want] : files) {
        SCOPED_TRACE(name);
        run_result r = run_markpeek({std::string(MARKPEEK_SOURCE_DIR "/conformance/writers/") + name});
        EXPECT_EQ(r.out, want);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
}

} // namespace
