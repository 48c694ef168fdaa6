// SPDX-License-Identifier: MIT
// The helpers of test_support.hpp, and the test environment that
// markpeek_tests sets up: its death-test style and a scratch directory for
// the process, removed once all tests have run.
#include "test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <stdexcept>
#include <utility>

namespace {

// Paths here are UTF-8 on every platform.
std::filesystem::path utf8_path(const std::string &s)
{
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// A death-test child started afresh finds its parent's scratch directory
// in the environment, so that both see the same files.
constexpr char SCRATCH_VARIABLE[] = "MARKPEEK_TEST_SCRATCH";

struct scratch {
    std::string dir;
    bool owned; // made by this process, which removes it at the end
};

const scratch &scratch_state()
{
    static const scratch state = [] {
        const char *inherited = std::getenv(SCRATCH_VARIABLE);
        if (inherited != nullptr && *inherited != '\0')
            return scratch{inherited, false};
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = temp_root() + "/markpeek-test-" + std::to_string(random());
            std::error_code ec;
            if (std::filesystem::create_directory(utf8_path(path), ec)) {
                set_environment(SCRATCH_VARIABLE, path);
                return scratch{path, true};
            }
        }
        throw std::runtime_error("cannot make a scratch directory in " + temp_root());
    }();
    return state;
}

const std::string &scratch_dir()
{
    return scratch_state().dir;
}

// Picks a death-test style the build's platform can run, and removes the
// scratch directory once all tests have run. Death-test children end before
// the removal, so they never remove it under the parent.
class test_environment : public testing::Environment {
public:
    void SetUp() override
    {
        // "threadsafe" starts the test program afresh for each death test,
        // which an emulated foreign binary cannot do without binfmt_misc;
        // "fast" forks, which hangs under the i386 emulator. GoogleTest
        // before 1.11 (Debian 11's) sets its flags without GTEST_FLAG_SET.
#if defined(GTEST_FLAG_SET)
        GTEST_FLAG_SET(death_test_style, MARKPEEK_DEATH_TEST_STYLE);
#else
        testing::GTEST_FLAG(death_test_style) = MARKPEEK_DEATH_TEST_STYLE;
#endif
    }
    void TearDown() override
    {
        if (!scratch_state().owned)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(utf8_path(scratch_dir()), ignored);
    }
};

testing::Environment *const environment = testing::AddGlobalTestEnvironment(new test_environment);

void check(bool ok, const std::string &what)
{
    if (!ok)
        throw std::runtime_error(what + " failed");
}

} // namespace

std::string scratch_path(const std::string &name)
{
    return scratch_dir() + "/" + name;
}

std::string fixture(const std::string &name, const bytes &content)
{
    std::string path = scratch_path(name);
    write_file(path, content);
    return path;
}

std::FILE *open_bytes(const bytes &content)
{
    std::FILE *f = temp_stream();
    if (!content.empty())
        check(std::fwrite(content.data(), 1, content.size(), f) == content.size(), "fwrite");
    check(std::fseek(f, 0, SEEK_SET) == 0, "fseek");
    return f;
}

std::string sparse_fixture(const std::string &name, std::int64_t total_size,
                           const std::vector<placed_bytes> &parts)
{
    std::string path = scratch_path(name);
    write_sparse_file(path, total_size, parts);
    return path;
}

namespace {

class diagnostic_matcher : public testing::MatcherInterface<const std::string &> {
public:
    diagnostic_matcher(std::string before, std::string head, std::string rest)
        : before_(std::move(before)), head_(std::move(head)), rest_(std::move(rest))
    {
    }

    bool MatchAndExplain(const std::string &s, testing::MatchResultListener *) const override
    {
        if (s.compare(0, before_.size() + head_.size(), before_ + head_) != 0)
            return false;
        std::size_t digits = before_.size() + head_.size();
        std::size_t end = digits;
        while (end < s.size() && s[end] >= '0' && s[end] <= '9')
            ++end;
        return end > digits && s.compare(end, std::string::npos, rest_) == 0;
    }

    void DescribeTo(std::ostream *os) const override
    {
        *os << "is exactly " << testing::PrintToString(before_ + head_ + "N" + rest_)
            << " for some line number N";
    }

private:
    std::string before_;
    std::string head_;
    std::string rest_;
};

} // namespace

testing::Matcher<const std::string &> is_diagnostic(const std::string &file,
                                                    const std::string &func,
                                                    const std::string &tail,
                                                    const std::string &before)
{
    return testing::MakeMatcher(
        new diagnostic_matcher(before, file + ":", ":" + func + tail + "\n"));
}

run_result run_markpeek(const std::vector<std::string> &args, bool merged,
                        const std::string &stdout_path)
{
    return run_command(MARKPEEK_BIN, args, merged, stdout_path);
}
