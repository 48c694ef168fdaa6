// SPDX-License-Identifier: MIT
#include "test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>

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
#ifdef _WIN32
                _putenv_s(SCRATCH_VARIABLE, path.c_str());
#else
                setenv(SCRATCH_VARIABLE, path.c_str(), 1);
#endif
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
        // "fast" forks, which hangs under qemu-i386.
        GTEST_FLAG_SET(death_test_style, MARKPEEK_DEATH_TEST_STYLE);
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
#ifdef _WIN32
    // tmpfile wants to write in the root of the drive there.
    static unsigned serial = 0;
    std::FILE *f = std::fopen(scratch_path("bytes-" + std::to_string(++serial)).c_str(), "w+b");
#else
    std::FILE *f = std::tmpfile();
#endif
    check(f != nullptr, "tmpfile");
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

std::string diag_pattern(const std::string &file, const std::string &func,
                         const std::string &tail)
{
    auto literal = [](const std::string &s) {
        std::string out;
        for (char c : s) {
            if (std::string("\\.[]()*+?{}|^$").find(c) != std::string::npos)
                out += '\\';
            out += c;
        }
        return out;
    };
    return "^" + literal(file) + ":" LINE_NUMBER ":" + literal(func + tail) + "\n$";
}

const char *null_device()
{
#ifdef _WIN32
    return "NUL";
#else
    return "/dev/null";
#endif
}

const char *no_full_device()
{
#ifdef _WIN32
    return "Windows has no device on which every write fails";
#else
    std::error_code ec;
    return std::filesystem::exists("/dev/full", ec) ? nullptr : "this system has no /dev/full";
#endif
}

run_result run_markpeek(const std::vector<std::string> &args, bool merged,
                        const std::string &stdout_path)
{
    return run_command(MARKPEEK_BIN, args, merged, stdout_path);
}
