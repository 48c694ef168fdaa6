// SPDX-License-Identifier: MIT
// The tests' platform layer (platform.hpp) for Linux and other POSIX
// systems: programs start with posix_spawn, under the build's emulator in a
// cross build. tests/CMakeLists.txt builds it into test_tools everywhere but
// on Windows.
#include "platform.hpp"

#include "emulator_words.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts programs, captures what they write, and makes the odd files and streams the tests need,
// throwing std::runtime_error when a system call it checks fails. run_command gives the child
// unnamed temporary files as its output, polls until it exits or overruns, and only then reads
// them back. The custom streams come from funopen or fopencookie, whose callbacks share one set of
// log and fault helpers. An allocation cap takes one of two paths, chosen at compile time: a
// resource limit, or AddressSanitizer options placed in the environment before the capped process
// starts.
extern char **environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature. That test sits in an #if
// of its own because a preprocessor without __has_feature could not parse the call.
constexpr bool UNDER_ASAN = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UNDER_ASAN = true;
#else
constexpr bool UNDER_ASAN = false;
#endif
#else
constexpr bool UNDER_ASAN = false;
#endif

// Shared by full_device and no_full_device, so the path handed out is the one whose existence is
// tested.
constexpr char FULL_DEVICE[] = "/dev/full";

void check(bool ok, const std::string &what)
{
    if (!ok)
        throw std::runtime_error(what + " failed");
}

// Whether this build's programs run under an emulator (qemu-user), which
// starts the target's programs here, the test program among them.
bool under_emulator()
{
    // The list ends with a null pointer, so a null first entry means that programs start directly.
    return emulator_words[0] != nullptr;
}

// An unnamed temporary file, as a descriptor open for reading and writing.
// Like every descriptor that run_command opens, it is closed on exec: tests
// start programs from several threads at once (fault_injection), and a
// program must start with its own three streams only, not with another
// run's, which would change what a shell wrapper of markpeek does.
int temp_fd()
{
    std::string path = temp_root() + "/markpeek-run-XXXXXX";
    int fd = mkostemp(path.data(), O_CLOEXEC);
    check(fd >= 0, "mkstemp");
    unlink(path.c_str());
    return fd;
}

// Takes over fd and closes it after reading. The rewind is needed because the child wrote through
// a duplicate that shares this descriptor's offset, which leaves it after the last byte written.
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

void log_write(write_log *log, const char *buf, std::size_t size)
{
    // One entry per call, so the sizes add up to the length of content and mark where each write
    // began.
    log->sizes.push_back(size);
    log->content.insert(log->content.end(), buf, buf + size);
}

// The state behind a faulty_stream.
struct faulty_state {
    std::vector<std::uint8_t> content;
    stream_faults faults;
    std::int64_t position = 0;
};

// A new faulty_state, kept until the process ends: a death test ends with
// its stream still open, which would otherwise count as a leak.
faulty_state *new_faulty_state(const std::vector<std::uint8_t> &content, stream_faults faults)
{
    // A list never moves its elements, so the pointer a stream holds as its cookie stays valid
    // when later states are added.
    static std::list<faulty_state> states;
    return &states.emplace_back(faulty_state{content, faults});
}

// Reads from the current position; -1 with errno set on a failure.
long faulty_read(faulty_state *s, char *buf, std::size_t size)
{
    // Only the starting offset counts. With 200 bytes of content and reads_from 100, a large read
    // at 96 still returns 104 bytes; the next one starts at 200 and fails instead of reporting the
    // end.
    if (s->faults.reads_from >= 0 && s->position >= s->faults.reads_from) {
        errno = EIO;
        return -1;
    }
    const auto end = static_cast<std::int64_t>(s->content.size());
    // At or past the end this gives 0, which the stream takes as end of file.
    std::int64_t n = s->position >= end ? 0 : std::min<std::int64_t>(end - s->position,
                                                                      static_cast<std::int64_t>(size));
    std::memcpy(buf, s->content.data() + s->position, static_cast<std::size_t>(n));
    s->position += n;
    return static_cast<long>(n);
}

// Moves to offset from whence and stores the position reported in
// *offset; -1 with errno set on a failure.
int faulty_seek(faulty_state *s, std::int64_t *offset, int whence)
{
    if ((whence == SEEK_END && s->faults.seek_to_end) ||
        (whence == SEEK_CUR && *offset == 0 && s->faults.position)) {
        errno = EIO;
        return -1;
    }
    std::int64_t base = whence == SEEK_SET   ? 0
                        : whence == SEEK_CUR ? s->position
                                             : static_cast<std::int64_t>(s->content.size());
    // A target before the start is refused with the position unchanged. One past the end is
    // accepted, as for an ordinary file.
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    s->position = base + *offset;
    *offset = s->position;
    return 0;
}

} // namespace

run_result run_command(const std::string &program, const std::vector<std::string> &args,
                       bool merged, const std::string &stdout_path, int timeout_seconds)
{
    int out_fd = stdout_path.empty() ? temp_fd() : open(stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
    check(out_fd >= 0, "open " + stdout_path);
    int err_fd = merged ? -1 : temp_fd();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, merged ? out_fd : err_fd, 2);

    // A cross build's programs run under the emulator, which the kernel
    // here can start where it could not start the program itself.
    std::vector<std::string> argv_text;
    for (const char *const *word = emulator_words; *word != nullptr; ++word)
        argv_text.emplace_back(*word);
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    check(rc == 0, "posix_spawn " + argv_text[0]);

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

std::string temp_root()
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

void set_environment(const char *name, const std::string &value)
{
    check(setenv(name, value.c_str(), 1) == 0, std::string("setenv ") + name);
}

std::FILE *temp_stream()
{
    std::FILE *f = std::tmpfile();
    check(f != nullptr, "tmpfile");
    return f;
}

void write_sparse_file(const std::string &path, std::int64_t total_size,
                       const std::vector<placed_bytes> &parts)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    bool ok = ftruncate(fd, total_size) == 0;
    for (const placed_bytes &p : parts) {
        // A short write counts as a failure, and after the first failure the remaining parts are
        // skipped. A part reaching past total_size would lengthen the file.
        ok = ok && pwrite(fd, p.content.data(), p.content.size(), p.offset) ==
                       static_cast<ssize_t>(p.content.size());
    }
    // close comes first in the condition so that it runs even after an earlier failure.
    ok = close(fd) == 0 && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

const char *null_device()
{
    return "/dev/null";
}

const char *full_device()
{
    return FULL_DEVICE;
}

std::FILE *pipe_reader()
{
    int fds[2];
    check(pipe(fds) == 0, "pipe");
    std::FILE *f = fdopen(fds[0], "rb");
    check(f != nullptr, "fdopen");
    return f;
}

bool stderr_to_stdout()
{
    // dup2 returns the new descriptor on success, hence the comparison with 2.
    return dup2(fileno(stdout), 2) == 2;
}

bool directories_open_as_files()
{
    return true;
}

#if defined(__APPLE__) || defined(__FreeBSD__)

std::FILE *logging_stream(write_log *log)
{
    auto append = [](void *cookie, const char *buf, int size) -> int {
        log_write(static_cast<write_log *>(cookie), buf, static_cast<std::size_t>(size));
        return size;
    };
    std::FILE *f = funopen(log, nullptr, append, nullptr, nullptr);
    check(f != nullptr, "funopen");
    // Without a buffer, writes are not gathered before they reach the log. The stream keeps the
    // bare pointer, so log must outlive it.
    std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

std::FILE *faulty_stream(const std::vector<std::uint8_t> &content, stream_faults faults)
{
    faulty_state *state = new_faulty_state(content, faults);
    auto read = [](void *cookie, char *buf, int size) -> int {
        return static_cast<int>(
            faulty_read(static_cast<faulty_state *>(cookie), buf, static_cast<std::size_t>(size)));
    };
    auto seek = [](void *cookie, fpos_t offset, int whence) -> fpos_t {
        std::int64_t at = offset;
        // funopen expects the new position itself from a seek, or -1, where fopencookie takes a
        // status and passes the position through the pointer.
        return faulty_seek(static_cast<faulty_state *>(cookie), &at, whence) == 0 ? at : -1;
    };
    std::FILE *f = funopen(state, read, nullptr, seek, nullptr);
    check(f != nullptr, "funopen");
    return f;
}

#else

std::FILE *faulty_stream(const std::vector<std::uint8_t> &content, stream_faults faults)
{
    faulty_state *state = new_faulty_state(content, faults);
    cookie_io_functions_t io = {};
    io.read = [](void *cookie, char *buf, std::size_t size) -> ssize_t {
        return faulty_read(static_cast<faulty_state *>(cookie), buf, size);
    };
    io.seek = [](void *cookie, off64_t *offset, int whence) -> int {
        // A local copy bridges off64_t and std::int64_t, which may be distinct types. On failure
        // faulty_seek leaves it alone, so the caller's offset is written back unchanged.
        std::int64_t at = *offset;
        int rc = faulty_seek(static_cast<faulty_state *>(cookie), &at, whence);
        *offset = at;
        return rc;
    };
    std::FILE *f = fopencookie(state, "r", io);
    check(f != nullptr, "fopencookie");
    return f;
}

std::FILE *logging_stream(write_log *log)
{
    cookie_io_functions_t io = {};
    io.write = [](void *cookie, const char *buf, std::size_t size) -> ssize_t {
        log_write(static_cast<write_log *>(cookie), buf, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE *f = fopencookie(log, "w", io);
    check(f != nullptr, "fopencookie");
    std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

#endif

void limit_address_space(std::size_t max_bytes)
{
    if (UNDER_ASAN)
        return; // the cap came with the environment
    const auto cap = static_cast<rlim_t>(max_bytes);
    // Lowers the hard limit along with the soft one, so an unprivileged process cannot raise it
    // again; call this in a process that is about to end.
    rlimit limit = {cap, cap};
    check(setrlimit(RLIMIT_AS, &limit) == 0, "setrlimit");
}

void limit_started_allocations(std::size_t max_bytes)
{
    if (!UNDER_ASAN)
        return;
    // The cap's options go last, where they win over any given before.
    // An allocation the cap refuses also makes the sanitizer print a
    // warning, which its log file takes off the standard error; the files
    // (one per process) go with the cap.
    const std::string log = "markpeek-allocation-cap";
    // This text also marks where an earlier cap begins, so temp_root() must give the same folder
    // in each call for that cap to be found.
    const std::string cap = ":allocator_may_return_null=1:log_path=" + temp_root() + "/" + log +
                            ":max_allocation_size_mb=";
    const char *given = std::getenv("ASAN_OPTIONS");
    std::string options = given == nullptr ? "" : given;
    // Drops an earlier cap, so repeated calls do not pile up: "a=1" followed by a cap becomes
    // "a=1" again. Without one, find returns npos and the whole string is kept.
    options = options.substr(0, options.find(cap));
    if (max_bytes != 0) {
        // Converts bytes to whole mebibytes, rounding down: 67108864 becomes 64.
        options += cap + std::to_string(max_bytes >> 20);
    } else {
        for (const auto &entry : std::filesystem::directory_iterator(temp_root()))
            if (entry.path().filename().string().rfind(log + ".", 0) == 0)
                std::filesystem::remove(entry.path());
    }
    set_environment("ASAN_OPTIONS", options);
}

const char *no_full_device()
{
    std::error_code ec;
    // The error_code overload does not throw; a failed lookup counts as no device.
    return std::filesystem::exists(FULL_DEVICE, ec) ? nullptr : "this system has no /dev/full";
}

const char *no_read_error_from_write_only_stream()
{
    return nullptr;
}

const char *no_custom_streams()
{
    return nullptr;
}

const char *no_exit_without_flush()
{
    return nullptr;
}

const char *no_address_space_limit()
{
    if (under_emulator())
        return "qemu-user ignores RLIMIT_AS, so malloc does not fail";
    return nullptr;
}
