// SPDX-License-Identifier: MIT
// Runs the built markpeek on fixture files and checks stdout, stderr and the
// exit status together.
#include "test_support.hpp"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// These constants and the case table below are built at static initialization, which runs in order
// of definition within a file, so whatever the table uses has to stay above it.
const bytes fmt = chunk("fmt ", fmt_pcm(1, 8000, 16));
const bytes data = chunk("data", bytes(4, 0));
const bytes list = chunk("LIST", cat({fourcc("INFO"), chunk("INAM", text("take 1"))}));
// 52 bytes of chunk data: a count of 4 bytes and two points of 24 bytes each.
const bytes two_points = cue({{1, 0, 0}, {2, 512, 512}});
// Kept as a named object because the cases that cut it need begin and end iterators of one and the
// same vector.
const bytes worked = worked_layout();
// What examples/markers.wav holds, as its generator wrote it.
const std::string example_listing = listing_of(markers_points());

// The form size is exact and chunk() pads odd data, so the cue chunk may hold malformed data while
// the form around it stays well formed. With cue data of 3 bytes, for example, a pad byte follows
// and the data chunk still starts at an even offset.
bytes wav_with_cue(const bytes &cue_data)
{
    return riff(cat({fmt, chunk("cue ", cue_data), data}));
}

// One run and what must come of it. The name serves as both the test's name and the fixture's file
// name, so it must be unique and use only characters that suit both.
struct command_case {
    const char *name;
    std::vector<std::string> args; // "@" stands for the fixture, "@dir" for a directory
    // Written out only where args holds "@"; other cases leave it empty.
    bytes content;
    // Compared in failing cases too, since points may be listed before the diagnostic.
    std::string out;
    const char *err_file; // null when the run must succeed with nothing on stderr
    // This and err_tail are not looked at when err_file is null.
    const char *err_func;
    std::string err_tail;
};

// The system's own wording of the error is taken from strerror, so the expectation follows the C
// library the tests run with.
const std::string no_such_file = std::string(":open of input failed: ") + std::strerror(ENOENT);
const std::string too_few = ": cue chunk holds fewer cue points than its count";

// Sizes here are chosen to sit on a boundary. The worked layout is 84 bytes, so its form size is
// 84 - 8 = 76; dropping one byte makes the form truncated. A data size of 0xFFFFFFF8 plus its
// 8-byte header comes to 0 in 32 bits, so a wrapped sum would look as if it fitted. A count of 2
// needs 4 + 48 = 52 bytes, and CountWithPartialPoint gives 28 + 20 = 48: one point is listed, then
// the diagnostic follows. Extra bytes beyond the count, by contrast, are accepted.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// command_case. Without it a failure would print the parameter as a dump of its bytes.
void PrintTo(const command_case &c, std::ostream *os)
{
    *os << c.name;
}

class Command : public testing::TestWithParam<command_case> {};

// Turns the placeholders of a case into real paths, runs the program once and compares stdout,
// stderr and status of that same run.
TEST_P(Command, OutputDiagnosticAndStatus)
{
    const command_case &c = GetParam();
    std::vector<std::string> args;
    for (const std::string &a : c.args) {
        // The file is made here, when the test runs, and not while the table is built.
        // TwoArguments has two placeholders and gets the same name and content for both.
        if (a == "@")
            args.push_back(fixture(std::string(c.name) + ".wav", c.content));
        else if (a == "@dir")
            args.push_back(scratch_path(""));
        else
            args.push_back(a);
    }
    run_result r = run_markpeek(args);
    // Checked before the branch because a failing run can have output as well: CountTopBitSet
    // expects "7: 70" and then the diagnostic.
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
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs the names to be distinct. Directory stands twice in the
                             // source, but the conditional puts just one of the two into the
                             // table.
                             return std::string(info.param.name);
                         });

// With both streams in one place, this catches a diagnostic that overtakes the listing. Stdout is
// buffered when it is not a terminal and stderr is not, so the listing must be flushed before the
// diagnostic is written.
TEST(CommandOrder, LinesComeBeforeTheDiagnostic)
{
    std::string path = fixture("order.wav", wav_with_cue(cue_counted(3, {{1, 0, 0}, {2, 512, 512}})));
    run_result r = run_markpeek({path}, true);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.out, is_diagnostic("markpeek.cpp", "main", too_few, "1: 0\n2: 512\n"));
}

TEST(CommandOutput, FullDiskIsAnError)
{
    // Must come before full_device() is used, which returns null on Windows, where this gives a
    // reason to skip.
    if (const char *why = no_full_device())
        GTEST_SKIP() << why;
    // Also when the listing ends in a diagnostic of its own, which would
    // otherwise claim that the points it names were listed.
    const std::pair<const char *, bytes> files[] = {
        {"full.wav", worked_layout()},
        {"full-count-too-large.wav", wav_with_cue(cue_counted(3, {{1, 0, 0}}))},
    };
    // The first file would otherwise succeed and the second would end in the too-few-points
    // diagnostic; both must report the failed write instead.
    for (const auto &[name, content] : files) {
        SCOPED_TRACE(name);
        // Stdout goes to the device while stderr is still captured. A listing this short can wait
        // in the stdio buffer, so the error may not show until the buffer is flushed.
        run_result r = run_markpeek({fixture(name, content)}, false, full_device());
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, is_diagnostic("markpeek.cpp", "main",
                                         std::string(":write of output failed: ") +
                                             std::strerror(ENOSPC)));
    }
}

// The largest even size that a signed 32-bit number can hold: 2147483646, one below the maximum of
// 2147483647.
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
    // One byte more than a signed 32-bit number can hold. The header's form size is 2147483632,
    // which with its 8 bytes ends at 2147483640, inside the file, so it is the length of the file
    // that must be refused and not the form.
    std::string path = sparse_fixture("too-large.wav", std::int64_t{1} << 31,
                                      {{0, riff_header(0x7FFFFFF0)}});
    run_result r = run_markpeek({path});
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, is_diagnostic("util.cpp", "get_file_size", ": stream too large"));
    EXPECT_EQ(r.status, 1);
}

TEST(Example, ListsItsCuePoints)
{
    // Uses the committed file itself, so this also fails if that file is damaged or replaced.
    run_result r = run_markpeek({MARKPEEK_SOURCE_DIR "/examples/markers.wav"});
    EXPECT_EQ(r.out, example_listing);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TEST(Example, ListsFromAPathOutsideASCII)
{
    // UTF-8 on every platform: "Café – テスト.wav".
    const std::string name = "Caf\xC3\xA9 \xE2\x80\x93 \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.wav";
    // Copies the shipped example under the new name, so a difference from the test above can come
    // only from the path.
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
    // Compared inside EXPECT_TRUE so that a mismatch prints the advice and not two whole binary
    // files.
    EXPECT_TRUE(shipped == std::string(made.begin(), made.end())) << regenerate;
    EXPECT_EQ(read_text(MARKPEEK_SOURCE_DIR "/examples/markers.txt"), example_listing) << regenerate;
}

// A point "id:position" of a manifest's points field, both decimal
// unsigned 32-bit numbers.
bool read_point(std::string_view text, cue_point &point)
{
    // Accepts a field only if it is digits from end to end. from_chars takes no leading space or
    // plus sign, stops at the first other character, so "12a" fails on stop == end, and reports a
    // value above 4294967295 as an error.
    auto number = [](std::string_view digits, std::uint32_t &value) {
        const char *end = digits.data() + digits.size();
        auto [stop, error] = std::from_chars(digits.data(), end, value);
        return !digits.empty() && error == std::errc() && stop == end;
    };
    std::size_t colon = text.find(':');
    // The order matters: the colon is known to exist before the text is cut at it. On false, point
    // may already hold a new id, so callers must not use it then.
    return colon != std::string_view::npos && number(text.substr(0, colon), point.id) &&
           number(text.substr(colon + 1), point.position);
}

// The points of a points field of conformance/manifest.tsv, in its order:
// "id:position" items separated by commas, where "a:p..b:q" stands for
// a:p, a+1:p+1 and so on up to b:q, and "-" for none; nothing for a field
// that is not of that form.
std::optional<std::vector<cue_point>> manifest_points(std::string_view field)
{
    std::vector<cue_point> points;
    // An engaged optional with an empty vector: a file with no points is a valid expectation,
    // unlike nullopt.
    if (field == "-")
        return points;
    while (!field.empty()) {
        std::size_t comma = field.find(',');
        std::string_view item = field.substr(0, comma);
        // Without a further comma, substr above has taken the whole rest, and emptying the field
        // ends the loop.
        field = comma == std::string_view::npos ? std::string_view() : field.substr(comma + 1);
        std::size_t dots = item.find("..");
        cue_point first{};
        if (!read_point(item.substr(0, dots), first))
            return std::nullopt;
        // A single item is treated as a range of one, so the loop below pushes it once.
        cue_point last = first;
        if (dots != std::string_view::npos && !read_point(item.substr(dots + 2), last))
            return std::nullopt;
        // The ids are compared first because the unsigned subtraction would wrap if they ran
        // backwards. Then both spans must agree: "1:100..4:103" gives 3 and 3 and passes,
        // "1:100..4:104" gives 4 against 3 and fails. Positions may wrap past the top:
        // "1:4294967295..2:0" has a span of 1 in both.
        if (last.id < first.id || last.position - first.position != last.id - first.id)
            return std::nullopt;
        // The counter has 64 bits because a range from id 0 to 4294967295 would never end with a
        // 32-bit one. The casts bring a wrapped position back to 32 bits.
        for (std::uint64_t k = 0; k <= last.id - first.id; ++k)
            points.push_back({static_cast<std::uint32_t>(first.id + k),
                              static_cast<std::uint32_t>(first.position + k), 0});
    }
    return points;
}

// Files written by independent software (conformance/writers/make.sh) list
// exactly the cue points their writers were given, in file order: those
// of their lines in conformance/manifest.tsv, whose writer (make_cases)
// says why each holds what it does. Every file there has a line.
TEST(RealWriters, ListWhatTheWriterPutIn)
{
    const std::string dir = MARKPEEK_SOURCE_DIR "/conformance/";
    // Names taken from the manifest, set against the folder's content at the end.
    std::set<std::string> listed;
    std::istringstream manifest(read_text(dir + "manifest.tsv"));
    for (std::string line; std::getline(manifest, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // Blank lines and lines for files elsewhere are passed over. rfind with position 0 tests
        // for the prefix alone and does not search the rest of the field.
        if (fields.empty() || fields[0].rfind("writers/", 0) != 0)
            continue;
        SCOPED_TRACE(fields[0]);
        // An assertion that ends the test, because fields[2] is read next and must exist.
        ASSERT_EQ(fields.size(), 5U) << line;
        std::optional<std::vector<cue_point>> points = manifest_points(fields[2]);
        ASSERT_TRUE(points) << "points field not of the manifest's form: " << fields[2];
        listed.insert(fields[0]);
        run_result r = run_markpeek({dir + fields[0]});
        EXPECT_EQ(r.out, listing_of(*points));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 0);
    }
    // Built with the same "writers/" prefix and forward slash as the manifest, so the names
    // compare equal on Windows too.
    std::set<std::string> kept;
    for (const auto &entry : std::filesystem::directory_iterator(dir + "writers"))
        if (entry.path().extension() == ".wav")
            kept.insert("writers/" + entry.path().filename().string());
    // Comparing the sets catches both directions: a file without a line and a line whose file is
    // gone.
    EXPECT_EQ(listed, kept) << "each file of conformance/writers/ needs a line in the manifest";
}

} // namespace
