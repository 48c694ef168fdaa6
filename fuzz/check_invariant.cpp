// SPDX-License-Identifier: MIT
// Replays inputs through markpeek and checks what every run must look like:
// exit 0 with only "id: position" lines on stdout and nothing on stderr, or
// exit 1 with exactly one diagnostic line on stderr in one of the report
// forms. Usage: check_invariant MARKPEEK PATH... (files, or directories of
// files). Ends with "N passed, N failed" and a non-zero status on a failure.
#include "platform.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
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

} // namespace
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: check_invariant MARKPEEK PATH...\n");
        return 2;
    }
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto &entry : std::filesystem::directory_iterator(p)) {
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' &&
                    entry.path().filename() != "README.txt")
                    inputs.push_back(entry.path());
            }
        } else {
            inputs.push_back(p);
        }
    }

    int passed = 0;
    int failed = 0;
    for (const auto &input : inputs) {
        std::string why = violation(run_command(argv[1], {input.string()}, false, "", 10));
        if (why.empty()) {
            ++passed;
        } else {
            ++failed;
            std::printf("FAIL %s: %s\n", input.string().c_str(), why.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
