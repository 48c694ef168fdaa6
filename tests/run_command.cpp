// SPDX-License-Identifier: MIT
#include "run_command.hpp"

#include "riff_writer.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a child process and returns its exit status with what it wrote, in one implementation for
// Windows and one for POSIX. Both send the child's output to files, not pipes, so a child that
// writes much never blocks waiting for the parent to read. Each opens the files, starts the child,
// waits up to the deadline, and reads the files only once the child has ended. A failed setup step
// throws through check, while a child that fails or times out is reported in the result.
extern char **environ;
#endif

namespace {

void check(bool ok, const std::string &what)
{
    if (!ok)
        throw std::runtime_error(what + " failed");
}

#ifdef _WIN32

// The pause comes before each attempt but the first, so retries add at most 4 * 200 = 800 ms of
// sleep.
constexpr int start_attempts = 5;
constexpr DWORD start_retry_ms = 200;

std::wstring widen(const std::string &s)
{
    if (s.empty())
        return {};
    // The first call only measures. Since the length is passed explicitly, n counts no terminating
    // zero; a length of zero would be an error, hence the early return above.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    check(n > 0, "MultiByteToWideChar");
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string narrow(const std::wstring &w)
{
    if (w.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, nullptr);
    check(n > 0, "WideCharToMultiByte");
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

// Quotes one argument so that the C runtime's command-line parser hands it
// back unchanged: backslashes only need doubling before a quote.
std::wstring quote(const std::wstring &arg)
{
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning. Before a quote,
        // one becomes three: two for itself and one to escape the quote. Before any other
        // character they are written as they were.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// A file the child can inherit as a standard handle.
HANDLE inheritable_file(const std::string &path, DWORD disposition)
{
    // TRUE marks the handle as inheritable; CreateProcessW must also be told to pass handles on.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    check(h != INVALID_HANDLE_VALUE, "CreateFile " + path);
    return h;
}

std::string temp_name()
{
    // The process id keeps concurrent test processes apart, the serial number the runs within one
    // process.
    static unsigned serial = 0;
    return temp_root() + "/markpeek-run-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++serial);
}

std::string slurp_and_remove(const std::string &path)
{
    std::string s = read_text(path);
    _wremove(widen(path).c_str());
    return s;
}

#else

// The emulator that runs the target's programs on this host, as the build
// configured it: its words separated by '|', empty for a native build.
std::vector<std::string> emulator_words()
{
    std::vector<std::string> words;
#ifdef MARKPEEK_EMULATOR
    std::string list = MARKPEEK_EMULATOR;
    std::size_t start = 0;
    // Empty words are dropped, so "a||b" gives a and b. After the last word, start passes the end
    // of the list and stops the loop.
    while (start <= list.size() && !list.empty()) {
        std::size_t end = list.find('|', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            words.push_back(list.substr(start, end - start));
        start = end + 1;
    }
#endif
    return words;
}

// An unnamed temporary file, as a descriptor open for reading and writing.
int temp_fd()
{
    std::string path = temp_root() + "/markpeek-run-XXXXXX";
    // mkstemp replaces the X characters in place, so it needs the string's own writable buffer.
    int fd = mkstemp(path.data());
    check(fd >= 0, "mkstemp");
    // The file lives on until its last descriptor closes, so nothing is left behind even if the
    // test process dies.
    unlink(path.c_str());
    return fd;
}

std::string slurp(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t n;
    // The child's duplicated descriptor shares this one's offset, which stands after the last byte
    // written; without the rewind nothing would be read.
    check(lseek(fd, 0, SEEK_SET) == 0, "lseek");
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return s;
}

#endif

} // namespace

std::string temp_root()
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    if (tmp != nullptr && *tmp != '\0')
        return tmp;
#ifdef _WIN32
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    check(n > 0, "GetTempPath");
    std::wstring dir(buf, n);
    // GetTempPathW ends its result in a backslash, while callers add a separator of their own.
    while (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    return narrow(dir);
#else
    return "/tmp";
#endif
}

#ifdef _WIN32

run_result run_command(const std::string &program, const std::vector<std::string> &args,
                       bool merged, const std::string &stdout_path, int timeout_seconds)
{
    std::string out_path = stdout_path.empty() ? temp_name() : stdout_path;
    std::string err_path = merged ? "" : temp_name();

    // CreateProcessW gets no separate program name below, so it takes the program from the first
    // quoted word of this line.
    std::wstring line = quote(widen(program));
    for (const std::string &a : args)
        line += L" " + quote(widen(a));

    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    // Under load, a process that wine starts sometimes dies before it runs
    // a line of its own, and CreateProcess fails with ERROR_INTERNAL_ERROR.
    // Only that is tried again, with the output files opened afresh, so the
    // program runs once and only the run that started is read.
    BOOL started = FALSE;
    DWORD start_error = 0;
    for (int tries = 0; tries < start_attempts; ++tries) {
        if (tries > 0)
            Sleep(start_retry_ms);
        // CREATE_ALWAYS empties what an earlier attempt may have left. A path given by the caller
        // must exist already and is not truncated.
        HANDLE out =
            inheritable_file(out_path, stdout_path.empty() ? CREATE_ALWAYS : OPEN_EXISTING);
        HANDLE err = merged ? out : inheritable_file(err_path, CREATE_ALWAYS);
        si.hStdOutput = out;
        si.hStdError = err;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &si, &pi);
        // Read before the handles are closed, since CloseHandle may change the last error. Success
        // gives 0, which ends the loop as well.
        start_error = started ? 0 : GetLastError();
        CloseHandle(out);
        if (!merged)
            CloseHandle(err);
        if (start_error != ERROR_INTERNAL_ERROR)
            break;
    }
    check(started != 0,
          "CreateProcess " + program + " (error " + std::to_string(start_error) + ")");

    run_result r;
    DWORD waited = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeout_seconds) * 1000);
    if (waited == WAIT_TIMEOUT) {
        TerminateProcess(pi.hProcess, 1);
        // TerminateProcess only requests the end; the files can be read and removed reliably once
        // the process is gone.
        WaitForSingleObject(pi.hProcess, INFINITE);
        r.status = -2;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        r.status = static_cast<int>(code);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // A stdout_path from the caller is neither read nor removed, and out stays empty.
    if (stdout_path.empty())
        r.out = slurp_and_remove(out_path);
    if (!merged)
        r.err = slurp_and_remove(err_path);
    return r;
}

#else

run_result run_command(const std::string &program, const std::vector<std::string> &args,
                       bool merged, const std::string &stdout_path, int timeout_seconds)
{
    // Without O_CREAT, a stdout_path that does not exist fails the check below.
    int out_fd = stdout_path.empty() ? temp_fd() : open(stdout_path.c_str(), O_WRONLY);
    check(out_fd >= 0, "open " + stdout_path);
    int err_fd = merged ? -1 : temp_fd();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    // When merged, descriptors 1 and 2 share one file offset, so each write lands after the last
    // and the order is kept.
    posix_spawn_file_actions_adddup2(&actions, merged ? out_fd : err_fd, 2);

    // A cross build's programs run under the emulator, which the kernel
    // here can start where it could not start the program itself.
    std::vector<std::string> argv_text = emulator_words();
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // These pointers lead into argv_text, which must not change until the child has been spawned.
    for (std::string &a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid;
    // posix_spawnp returns the error number itself, and searches PATH when the name has no slash.
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    check(rc == 0, "posix_spawn " + argv_text[0]);

    int wstatus = 0;
    bool timed_out = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    // WNOHANG makes waitpid return 0 while the child still runs, so the loop looks about once a
    // millisecond.
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This wait blocks until the killed child is reaped, so it leaves no zombie and writes
            // nothing more.
            waitpid(pid, &wstatus, 0);
            timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    run_result r;
    // The timeout is tested first, because a child ended by SIGKILL would otherwise count as -1.
    r.status = timed_out ? -2 : WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // slurp closes the descriptor it reads, so only the uncaptured one is closed here.
    if (stdout_path.empty())
        r.out = slurp(out_fd);
    else
        close(out_fd);
    if (!merged)
        r.err = slurp(err_fd);
    return r;
}

#endif
