// SPDX-License-Identifier: MIT
// The tests' platform layer (platform.hpp) for Windows: programs start with
// CreateProcessW, and UTF-8 paths and arguments are widened for the system.
// tests/CMakeLists.txt builds it into test_tools for Windows. The test
// programs run under wine here, and the programs they start run under that
// same wine, so no emulator is named.
#ifndef _WIN32
#error "platform_windows.cpp is the Windows version of the platform layer"
#endif

#include "platform.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <stdexcept>
#include <sys/stat.h>
#include <windows.h>

namespace {

constexpr int start_attempts = 5;
constexpr DWORD start_retry_ms = 200;

void check(bool ok, const std::string &what)
{
    if (!ok)
        throw std::runtime_error(what + " failed");
}

std::wstring widen(const std::string &s)
{
    if (s.empty())
        return {};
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
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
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
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    check(h != INVALID_HANDLE_VALUE, "CreateFile " + path);
    return h;
}

// A new path in temp_root(), one no other process uses.
std::string temp_name()
{
    static unsigned serial = 0;
    return temp_root() + "/markpeek-run-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++serial);
}

// The whole content of a file, which is then removed.
std::string slurp_and_remove(const std::string &path)
{
    std::wstring wide = widen(path);
    std::string s;
    std::FILE *f = _wfopen(wide.c_str(), L"rb");
    check(f != nullptr, "open " + path);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    _wremove(wide.c_str());
    return s;
}

} // namespace

run_result run_command(const std::string &program, const std::vector<std::string> &args,
                       bool merged, const std::string &stdout_path, int timeout_seconds)
{
    std::string out_path = stdout_path.empty() ? temp_name() : stdout_path;
    std::string err_path = merged ? "" : temp_name();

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
        HANDLE out =
            inheritable_file(out_path, stdout_path.empty() ? CREATE_ALWAYS : OPEN_EXISTING);
        HANDLE err = merged ? out : inheritable_file(err_path, CREATE_ALWAYS);
        si.hStdOutput = out;
        si.hStdError = err;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &si, &pi);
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
        WaitForSingleObject(pi.hProcess, INFINITE);
        r.status = -2;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        r.status = static_cast<int>(code);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (stdout_path.empty())
        r.out = slurp_and_remove(out_path);
    if (!merged)
        r.err = slurp_and_remove(err_path);
    return r;
}

std::string temp_root()
{
    const char *tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0')
        return tmp;
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    check(n > 0, "GetTempPath");
    std::wstring dir(buf, n);
    while (!dir.empty() && (dir.back() == L'\\' || dir.back() == L'/'))
        dir.pop_back();
    return narrow(dir);
}

void set_environment(const char *name, const std::string &value)
{
    check(_putenv_s(name, value.c_str()) == 0, std::string("_putenv_s ") + name);
}

std::FILE *temp_stream()
{
    // "D" opens it with _O_TEMPORARY: the file goes with its last handle.
    std::string path = temp_name();
    std::FILE *f = _wfopen(widen(path).c_str(), L"w+bD");
    check(f != nullptr, "fopen " + path);
    return f;
}

void write_sparse_file(const std::string &path, std::int64_t total_size,
                       const std::vector<placed_bytes> &parts)
{
    // Setting the size leaves a hole where the file system supports one.
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    bool ok = _chsize_s(fd, total_size) == 0;
    for (const placed_bytes &p : parts) {
        ok = ok && _lseeki64(fd, p.offset, SEEK_SET) == p.offset &&
             _write(fd, p.content.data(), static_cast<unsigned>(p.content.size())) ==
                 static_cast<int>(p.content.size());
    }
    ok = _close(fd) == 0 && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

const char *null_device()
{
    return "NUL";
}

const char *full_device()
{
    return nullptr;
}

std::FILE *pipe_reader()
{
    int fds[2];
    check(_pipe(fds, 4096, _O_BINARY) == 0, "_pipe");
    std::FILE *f = _fdopen(fds[0], "rb");
    check(f != nullptr, "_fdopen");
    return f;
}

bool stderr_to_stdout()
{
    return _dup2(_fileno(stdout), 2) == 0 && _setmode(2, _O_BINARY) != -1;
}

bool directories_open_as_files()
{
    return false; // Windows will not open a directory as a file at all
}

std::FILE *logging_stream(write_log *)
{
    throw std::logic_error("logging_stream: " + std::string(no_custom_streams()));
}

std::FILE *faulty_stream(const std::vector<std::uint8_t> &, stream_faults)
{
    throw std::logic_error("faulty_stream: " + std::string(no_custom_streams()));
}

void limit_address_space(std::size_t)
{
    throw std::logic_error("limit_address_space: " + std::string(no_address_space_limit()));
}

void limit_started_allocations(std::size_t) {}

const char *no_full_device()
{
    return "Windows has no device on which every write fails";
}

const char *no_read_error_from_write_only_stream()
{
    return "the Windows C runtime reads nothing from a write-only stream but sets neither its "
           "error indicator nor errno";
}

const char *no_custom_streams()
{
    return "watching each write or failing a chosen read or seek needs a stream with functions "
           "of its own (glibc's fopencookie, BSD's funopen)";
}

const char *no_address_space_limit()
{
    return "Windows has no limit on address space to make malloc fail";
}

const char *no_exit_without_flush()
{
    return "the C runtime writes out stdout's buffer at any end of the process, _Exit's too";
}
