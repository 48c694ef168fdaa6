// SPDX-License-Identifier: MIT
// Runs a program with its stdout and stderr captured, for the command tests
// and the fuzz corpus replay.
#ifndef MARKPEEK_TESTS_RUN_COMMAND_HPP
#define MARKPEEK_TESTS_RUN_COMMAND_HPP

#include <string>
#include <vector>

struct run_result {
    int status; // exit status; -1 when killed by a signal, -2 when it timed out
    std::string out;
    std::string err;
};

// The folder for temporary files: $TMPDIR, or else /tmp (the user's
// temporary folder on Windows).
std::string temp_root();

// Runs program with args. With merged, stderr goes where stdout goes and
// out holds both in the order written. A non-empty stdout_path sends stdout
// there instead of capturing it. A run longer than timeout_seconds is killed.
// In a cross build for Linux the program runs under the build's emulator.
run_result run_command(const std::string &program, const std::vector<std::string> &args,
                       bool merged = false, const std::string &stdout_path = "",
                       int timeout_seconds = 20);

#endif
