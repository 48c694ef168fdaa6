// SPDX-License-Identifier: MIT
// Replays inputs through markpeek and checks what every run must look like:
// exit 0 with only "id: position" lines on stdout and nothing on stderr, or
// exit 1 with exactly one diagnostic line on stderr in one of the report
// forms. An input NAME.wav with a file NAME.expected beside it (written by
// make_corpus: "status N", "stderr" and the diagnostic less its line
// number, then the exact stdout) must also give exactly that; after
// --exact, every input must have one. Usage:
//   check_invariant MARKPEEK [PATH...] [--exact PATH...]
// with files or directories of files. Ends with "N passed, N failed" and a
// non-zero status on a failure; before it, where an .expected file differs,
// a line naming the make_corpus command that writes the ones it makes.
#include "platform.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Moves p past a run of at least one character for which ok holds.
template <typename Pred> bool skip_run(const char *&p, Pred ok)
{
    const char *start = p;
    while (*p != '\0' && ok(*p))
        ++p;
    return p != start;
}

bool skip_text(const char *&p, const char *text)
{
    std::size_t n = std::strlen(text);
    if (std::strncmp(p, text, n) != 0)
        return false;
    p += n;
    return true;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// "-?[0-9]+: -?[0-9]+"
bool is_cue_line(const std::string &line)
{
    const char *p = line.c_str();
    skip_text(p, "-");
    if (!skip_run(p, is_digit) || !skip_text(p, ": "))
        return false;
    skip_text(p, "-");
    return skip_run(p, is_digit) && *p == '\0';
}

// One line "file.cpp:line:func" followed by ": message" or ":what: text".
bool is_report(const std::string &err)
{
    if (err.empty() || err.find('\n') != err.size() - 1)
        return false;
    const char *p = err.c_str();
    if (!skip_text(p, "util.cpp:") && !skip_text(p, "parseriff.cpp:") &&
        !skip_text(p, "markpeek.cpp:"))
        return false;
    if (!skip_run(p, is_digit) || !skip_text(p, ":"))
        return false;
    auto is_name = [](char c) { return (c >= 'a' && c <= 'z') || c == '_' || is_digit(c); };
    if (!skip_run(p, is_name) || !skip_text(p, ":"))
        return false;
    if (!skip_text(p, " ")) {
        auto not_colon = [](char c) { return c != ':' && c != '\n'; };
        if (!skip_run(p, not_colon) || !skip_text(p, ": "))
            return false;
    }
    return skip_run(p, [](char c) { return c != '\n'; }) && skip_text(p, "\n") && *p == '\0';
}

std::string violation(const run_result &r)
{
    if (!r.out.empty() && r.out.back() != '\n')
        return "stdout does not end in a newline";
    std::size_t start = 0;
    while (start < r.out.size()) {
        std::size_t end = r.out.find('\n', start);
        std::string line = r.out.substr(start, end - start);
        if (!is_cue_line(line))
            return "stdout line is not a cue point: " + line;
        start = end + 1;
    }

    if (r.status == 0)
        return r.err.empty() ? "" : "exit 0 with stderr: " + r.err;
    if (r.status == 1)
        return is_report(r.err) ? "" : "exit 1 without one report line: " + r.err;
    if (r.status == -2)
        return "timed out";
    return "ended by a signal or with status " + std::to_string(r.status) + ": " + r.err;
}

// The file that holds what markpeek must do with input, beside it.
std::filesystem::path expected_path(const std::filesystem::path &input)
{
    std::filesystem::path p = input;
    return p.replace_extension(".expected");
}

std::optional<std::string> read_whole(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The diagnostic without its line number: "file:N:rest\n" as "file:rest".
std::string without_line_number(const std::string &err)
{
    std::size_t first = err.find(':');
    std::size_t second = first == std::string::npos ? first : err.find(':', first + 1);
    if (second == std::string::npos)
        return err;
    std::string number = err.substr(first + 1, second - first - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return err;
    std::string rest = err.substr(second + 1);
    if (!rest.empty() && rest.back() == '\n')
        rest.pop_back();
    return err.substr(0, first + 1) + rest;
}

// How the run differs from what expected (an .expected file's text) says,
// or an empty string when it does not.
std::string difference(const run_result &r, const std::string &expected)
{
    std::size_t first = expected.find('\n');
    std::size_t second = first == std::string::npos ? first : expected.find('\n', first + 1);
    if (second == std::string::npos || expected.compare(0, 7, "status ") != 0 ||
        expected.compare(first + 1, 6, "stderr") != 0)
        return "the expected file is not \"status N\", \"stderr [...]\", stdout";
    std::string status = expected.substr(7, first - 7);
    std::string err = expected.substr(first + 7, second - first - 7);
    if (!err.empty())
        err.erase(0, 1); // the blank after "stderr"
    std::string out = expected.substr(second + 1);
    if (std::to_string(r.status) != status)
        return "status " + std::to_string(r.status) + ", expected " + status;
    if (r.out != out)
        return "stdout \"" + r.out + "\", expected \"" + out + "\"";
    std::string got = r.err.empty() ? "" : without_line_number(r.err);
    if (got != err || (r.err.empty() != err.empty()))
        return "stderr \"" + r.err + "\", expected \"" + err + "\" with a line number";
    return "";
}

} // namespace
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: check_invariant MARKPEEK PATH...\n");
        return 2;
    }
    struct input {
        std::filesystem::path path;
        bool exact;
    };
    std::vector<input> inputs;
    bool exact = false;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (p == "--exact") {
            exact = true;
        } else if (std::filesystem::is_directory(p)) {
            for (const auto &entry : std::filesystem::directory_iterator(p)) {
                const std::filesystem::path &name = entry.path().filename();
                if (entry.is_regular_file() && name.string()[0] != '.' && name != "README.txt" &&
                    name.extension() != ".expected")
                    inputs.push_back({entry.path(), exact});
            }
        } else {
            inputs.push_back({p, exact});
        }
    }

    int passed = 0;
    int failed = 0;
    bool expected_differs = false;
    for (const auto &[path, must_match] : inputs) {
        run_result r = run_command(argv[1], {path.string()}, false, "", 10);
        std::string why = violation(r);
        std::optional<std::string> expected = read_whole(expected_path(path));
        if (why.empty() && expected) {
            why = difference(r, *expected);
            expected_differs = expected_differs || !why.empty();
        }
        else if (why.empty() && must_match)
            why = "no " + expected_path(path).filename().string() + " beside it";
        const std::filesystem::path &input = path;
        if (why.empty()) {
            ++passed;
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", input.string().c_str(), why.c_str());
        }
    }
    // The .expected files of fuzz/regression/ that make_corpus writes (its
    // README.txt names them) come from fuzz/make_corpus.cpp's table, and
    // make_corpus sits beside this program in the build.
    if (expected_differs) {
        std::filesystem::path maker = std::filesystem::path(argv[0]).parent_path() / "make_corpus";
        std::string command = std::filesystem::exists(maker) ? maker.string() : "make_corpus";
        std::printf("an .expected file differs: where make_corpus writes it (fuzz/regression/README.txt),"
                    " change fuzz/make_corpus.cpp's table, then run from the source folder: %s fuzz/corpus"
                    " fuzz/regression; edit any other by hand\n",
                    command.c_str());
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
