// SPDX-License-Identifier: MIT
#include "run_command.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

void check(bool ok, const std::string &what)
{
    if (!ok)
        throw std::runtime_error(what + " failed");
}

// An unnamed temporary file, as a descriptor open for reading and writing.
int temp_fd()
{
    std::string path = temp_root() + "/markpeek-run-XXXXXX";
    int fd = mkstemp(path.data());
    check(fd >= 0, "mkstemp");
    unlink(path.c_str());
    return fd;
}

std::string slurp(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    check(lseek(fd, 0, SEEK_SET) == 0, "lseek");
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return s;
}

} // namespace

std::string temp_root()
{
    const char *tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

run_result run_command(const std::string &program, const std::vector<std::string> &args,
                       bool merged, const std::string &stdout_path, int timeout_seconds)
{
    int out_fd = stdout_path.empty() ? temp_fd() : open(stdout_path.c_str(), O_WRONLY);
    check(out_fd >= 0, "open " + stdout_path);
    int err_fd = merged ? -1 : temp_fd();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, merged ? out_fd : err_fd, 2);

    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    check(rc == 0, "posix_spawn " + program);

    int wstatus = 0;
    bool timed_out = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    run_result r;
    r.status = timed_out ? -2 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    if (stdout_path.empty())
        r.out = slurp(out_fd);
    else
        close(out_fd);
    if (!merged)
        r.err = slurp(err_fd);
    return r;
}
