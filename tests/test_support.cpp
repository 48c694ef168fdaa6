#include "test_support.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const std::string &scratch_dir()
{
    static const std::string dir = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                           "/markpeek-test-XXXXXX";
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
    check(std::fwrite(content.data(), 1, content.size(), f) == content.size(), "fwrite");
    check(std::fseek(f, 0, SEEK_SET) == 0, "fseek");
    return f;
}

std::string sparse_fixture(const std::string &name, std::int64_t total_size,
                           const std::vector<placed_bytes> &parts)
{
    std::string path = scratch_path(name);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0, "open " + path);
    check(ftruncate(fd, total_size) == 0, "ftruncate");
    for (const placed_bytes &p : parts) {
        auto n = static_cast<ssize_t>(p.content.size());
        check(pwrite(fd, p.content.data(), p.content.size(), p.offset) == n, "pwrite");
    }
    check(close(fd) == 0, "close");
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
    static int serial = 0;
    std::string base = scratch_path("run" + std::to_string(++serial));
    std::string out_path = stdout_path.empty() ? base + ".out" : stdout_path;
    std::string err_path = base + ".err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (merged)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> argv_text = {MARKPEEK_BIN};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid;
    int rc = posix_spawn(&pid, MARKPEEK_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    check(rc == 0, "posix_spawn");
    int wstatus;
    check(waitpid(pid, &wstatus, 0) == pid, "waitpid");

    run_result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = stdout_path.empty() ? read_text(out_path) : "";
    r.err = merged ? "" : read_text(err_path);
    return r;
}
