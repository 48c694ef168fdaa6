// SPDX-License-Identifier: MIT
#include "test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const std::string &scratch_dir()
{
    static const std::string dir = [] {
        std::string tmpl = temp_root() + "/markpeek-test-XXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        return tmpl;
    }();
    return dir;
}

// Removes the scratch directory once all tests have run. Death-test
// children end before this runs, so they never remove it under the parent.
class scratch_cleanup : public testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_dir(), ignored);
    }
};

testing::Environment *const cleanup = testing::AddGlobalTestEnvironment(new scratch_cleanup);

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
    std::FILE *f = std::tmpfile();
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
    return "^" + literal(file) + ":[0-9]+:" + literal(func + tail) + "\n$";
}

std::string read_text(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    check(f != nullptr, "open " + path);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

run_result run_markpeek(const std::vector<std::string> &args, bool merged,
                        const std::string &stdout_path)
{
    return run_command(MARKPEEK_BIN, args, merged, stdout_path);
}
