// SPDX-License-Identifier: MIT
// Writes the fuzzing seed corpus, and the boundary inputs of the regression
// corpus when a second folder is named: make_corpus SEED_DIR [REGRESSION_DIR]
// The conformance cases are seeds as well (fuzz/run), so no seed here is a
// copy of one.
// Beside each regression input NAME.wav it writes NAME.expected, what
// markpeek must do with it, from what the input was made to hold:
//   status N
//   stderr [FILE:FUNCTION: MESSAGE]   the diagnostic less its line number
//   the exact stdout, from the third line on
#include "riff_writer.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

// One regression input and what markpeek must make of it: its stdout and, for a
// failure, its diagnostic without the line number.
struct corpus_file {
    const char *name;
    bytes content;
    std::string out;
    std::string err;
};

const std::string one_point = "1: 0\n";
const std::string too_few = "markpeek.cpp:main: cue chunk holds fewer cue points than its count";
const std::string parse_failed = "markpeek.cpp:main: RIFF parse failed";
const std::string truncated = "parseriff.cpp:check_riff_wave: RIFF truncated";

void write_regression(const std::string &dir, const std::vector<corpus_file> &files)
{
    for (const corpus_file &f : files) {
        std::string stem = std::string(f.name).substr(0, std::string(f.name).rfind('.'));
        write_file(dir + "/" + f.name, f.content);
        std::string expected = std::string("status ") + (f.err.empty() ? "0" : "1") + "\nstderr" +
                               (f.err.empty() ? "" : " " + f.err) + "\n" + f.out;
        write_file(dir + "/" + stem + ".expected", bytes(expected.begin(), expected.end()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_corpus SEED_DIR [REGRESSION_DIR]\n");
        return 1;
    }
    const bytes fmt = chunk("fmt ", fmt_pcm(1, 8000, 16));
    const bytes data = chunk("data", bytes(6, 0));
    const bytes two = cue({{1, 0, 0}, {2, 512, 512}});
    const bytes labels = chunk(
        "LIST", cat({fourcc("adtl"), chunk("labl", cat({le32(1), text("Start"), bytes(1, 0)}))}));
    const std::pair<const char *, bytes> seeds[] = {
        {"two-points.wav", riff(cat({fmt, chunk("cue ", two), data}))},
        {"cue-after-data-with-labels.wav", riff(cat({fmt, data, chunk("cue ", two), labels}))},
        {"count-zero.wav", riff(cat({fmt, chunk("cue ", cue({})), data}))},
        {"odd-chunk.wav", riff(cat({fmt, chunk("fact", bytes(3, 1)), chunk("cue ", two), data}))},
        {"count-too-large.wav", riff(cat({fmt, chunk("cue ", cue_counted(9, {{1, 0, 0}})), data}))},
        {"cue-too-short.wav", riff(cat({fmt, chunk("cue ", bytes(2, 0)), data}))},
        {"no-cue.wav", riff(cat({fmt, data}))},
        {"no-data.wav", riff(cat({fmt, chunk("cue ", two)}))},
        {"truncated.wav", cat({riff_header(200), fmt})},
        // Ends inside the form type, so the run ends in "unexpected EOF".
        {"cut-in-form-type.wav", cat({text("RIFF"), le32(76), text("WA")})},
    };
    // See fuzz/regression/README.txt for what each of these guards.
    const bytes zeros = bytes(4, 0);
    const std::vector<corpus_file> boundaries = {
        {"count-reads-next-chunk.wav",
         riff(cat({fmt, chunk("cue ", cue_counted(3, {{1, 0, 0}})), chunk("data", {0x11, 0x22, 0x33, 0x44})})),
         one_point, too_few},
        {"count-top-bit.wav",
         riff(cat({fmt, chunk("cue ", cue_counted(0x80000001, {{1, 0, 0}})), chunk("data", zeros)})),
         one_point, too_few},
        {"empty-cue-at-end.wav", riff(cat({fmt, chunk("data", zeros), chunk_header("cue ", 0)})), "",
         "markpeek.cpp:main: cue chunk too short"},
        {"size-wraps-32-bits.wav", riff(cat({fmt, chunk_header("LIST", 0xFFFFFFF8)})), "", parse_failed},
        {"form-size-max.wav", cat({riff_header(0xFFFFFFFF), fmt}), "", truncated},
    };
    try {
        for (const auto &[name, content] : seeds)
            write_file(std::string(argv[1]) + "/" + name, content);
        if (argc == 3)
            write_regression(argv[2], boundaries);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
