// SPDX-License-Identifier: MIT
// The tests of what Windows alone does, beside its platform layer:
// tests/CMakeLists.txt builds them into markpeek_tests for Windows only.
#ifndef _WIN32
#error "platform_windows_tests.cpp holds the tests of Windows alone"
#endif

#include "test_support.hpp"

#include <cerrno>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// On Windows, where users try /? for help, it is a path as every argument
// is, and one that cannot name a file; README.txt and the manual show its
// diagnostic.
TEST(CommandLine, SlashQuestionMarkAsTheDocumentsShowIt)
{
    run_result r = run_markpeek({"/?"});
    EXPECT_EQ(r.status, 1);
    ASSERT_THAT(r.err, is_diagnostic("markpeek.cpp", "main",
                                     std::string(":open of input failed: ") + std::strerror(EINVAL)));
    const std::string line = r.err.substr(0, r.err.size() - 1);
    for (const char *doc : {"/packaging/windows/README.txt", "/man/markpeek.1.in"})
        EXPECT_THAT(read_text(MARKPEEK_SOURCE_DIR + std::string(doc)), testing::HasSubstr(line)) << doc;
}

} // namespace
