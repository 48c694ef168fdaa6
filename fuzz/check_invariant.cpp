// Replays inputs through markpeek and checks what every run must look like:
// exit 0 with only "id: position" lines on stdout and nothing on stderr, or
// exit 1 with exactly one diagnostic line on stderr in one of the report
// forms. Usage: check_invariant MARKPEEK PATH... (files, or directories of
// files). Ends with "N passed, N failed" and a non-zero status on a failure.
#include "run_command.hpp"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string violation(const run_result &r)
{
    static const std::regex cue_line("-?[0-9]+: -?[0-9]+");
    static const std::regex report(
        "(util|parseriff|markpeek)\\.cpp:[1-9][0-9]*:[a-z_0-9]+"
        "(: [^\\n]+|:[^:\\n]+: [^\\n]+)\\n");

    if (!r.out.empty() && r.out.back() != '\n')
        return "stdout does not end in a newline";
    std::size_t start = 0;
    while (start < r.out.size()) {
        std::size_t end = r.out.find('\n', start);
        if (!std::regex_match(r.out.substr(start, end - start), cue_line))
            return "stdout line is not a cue point: " + r.out.substr(start, end - start);
        start = end + 1;
    }

    if (r.status == 0)
        return r.err.empty() ? "" : "exit 0 with stderr: " + r.err;
    if (r.status == 1)
        return std::regex_match(r.err, report) ? "" : "exit 1 without one report line: " + r.err;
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
            std::printf("FAIL %s: %s\n", input.c_str(), why.c_str());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
