// SPDX-License-Identifier: MIT
// Helpers shared by the test suites of markpeek_tests: scratch files, the
// diagnostic matcher, and a runner for the built command. What differs
// between systems is in platform.hpp, which this includes.
#ifndef MARKPEEK_TESTS_TEST_SUPPORT_HPP
#define MARKPEEK_TESTS_TEST_SUPPORT_HPP

#include "platform.hpp"
#include "riff_writer.hpp"

#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

// A path named name inside this process's scratch directory.
std::string scratch_path(const std::string &name);
// Writes content to a scratch file and returns its path.
std::string fixture(const std::string &name, const bytes &content);
// A real temporary file holding content, open for reading at offset 0.
std::FILE *open_bytes(const bytes &content);

// A sparse scratch file of total_size bytes, zero but for parts.
std::string sparse_fixture(const std::string &name, std::int64_t total_size,
                           const std::vector<placed_bytes> &parts);

// Matches before followed by exactly one diagnostic line
// "file:N:func<tail>\n", with any decimal line number N, byte for byte:
// a stray byte anywhere, a NUL included, makes it fail. tail is literal.
testing::Matcher<const std::string &> is_diagnostic(const std::string &file,
                                                    const std::string &func,
                                                    const std::string &tail,
                                                    const std::string &before = "");

// Runs the built markpeek with args. With merged, stderr goes to the same
// file as stdout and run_result.out holds both in the order written. A
// non-empty stdout_path sends stdout there instead of capturing it.
run_result run_markpeek(const std::vector<std::string> &args, bool merged = false,
                        const std::string &stdout_path = "");

#endif
