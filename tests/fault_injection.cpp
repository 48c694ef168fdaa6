// SPDX-License-Identifier: MIT
// Fails, one at a time, every system call that markpeek makes on its input
// and its output, through strace's fault injection, and checks how each run
// ends against what markpeek promises, whatever calls the C library makes
// to keep that promise. Usage: fault_injection STRACE MARKPEEK FIXTURE...
//
// A clean run under strace lists the calls: the open of the input path,
// every call on the descriptor it returned until that is closed, and every
// call on descriptors 1 and 2; the dynamic loader's calls are left alone.
// Each is then failed with EIO, each write and the close of stdout also
// with ENOSPC, and the close of stdout also with EBADF, as when a caller
// closed it. The run must end so:
//   - a failed write or close of stdout: status 1, stdout the first bytes
//     of the clean run's, and stderr the one diagnostic "write of output
//     failed: <the injected error's text>"; but a close failed with EBADF
//     after an empty listing lost nothing, so that run is the clean run;
//   - a failed write of stderr: the clean run's status, stdout the first
//     bytes of the clean run's, and stderr the clean run's with at most one
//     stretch missing, the bytes of the failed write (so the reason that
//     follows still names the first failure, not the write's);
//   - any other call (both streams then go to one file, to show their
//     order): either exactly as the clean run, as when the C library made
//     up for the call, or status 1, whole lines of the clean run's stdout,
//     and after them one diagnostic that ends in the injected error's text.
// Besides the fixtures named on the command line, it writes a long
// listing, a cue chunk of no points and a directory to read, so that each
// of these endings is reached with a listing and without one, and with a
// diagnostic that names the system's reason.
// It also drives markpeek into a non-blocking pipe that is full at first
// and then drained, where writes fail with EAGAIN at random places: stdout
// must be the first bytes of the listing every time; and runs it with
// stdout closed and on a full device, each a failure only when there is a
// listing to lose; these runs need no strace.
// Exits 0 when every run ends so, 1 otherwise, 77 when strace is missing or
// cannot trace here and the runs without it ended so. CTest runs it as the
// test fault_injection in a native build (tests/CMakeLists.txt).
#include "platform.hpp"
#include "riff_writer.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int EXIT_SKIP = 77;
// The open of the input and every call that takes a descriptor.
constexpr const char *TRACED = "?open,?openat,%desc";
constexpr unsigned MAX_WORKERS = 8;

// The programs: strace, and the markpeek it runs.
struct tools {
    std::string strace;
    std::string markpeek;
};

// One system call of the clean run that is to be failed.
struct target {
    std::string name;  // as strace names it
    int index;         // 1 for the first call of that name, counted as strace's when= counts
    std::string line;  // the clean run's trace line, for the report
    bool is_write_out; // write on descriptor 1
    bool is_write_err; // write on descriptor 2
    bool is_close_out; // close of descriptor 1
};

struct error_kind {
    int number;
    const char *name;
};
constexpr error_kind EIO_ERROR = {EIO, "EIO"};
constexpr error_kind ENOSPC_ERROR = {ENOSPC, "ENOSPC"};
constexpr error_kind EBADF_ERROR = {EBADF, "EBADF"};

// The ways a run may end well, as the header says.
enum class ending { same, failed_cleanly, output_failed, diagnostic_cut };
constexpr ending ENDINGS[] = {ending::same, ending::failed_cleanly, ending::output_failed,
                              ending::diagnostic_cut};

const char *describe(ending e)
{
    switch (e) {
    case ending::same:
        return "same as the clean run";
    case ending::failed_cleanly:
        return "status 1, whole lines, then one diagnostic";
    case ending::output_failed:
        return "stdout cut short, \"write of output failed\"";
    case ending::diagnostic_cut:
        return "diagnostic cut short, stdout whole";
    }
    return "?";
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The call's name and its first argument, as written in a trace line.
std::string call_name(const std::string &line)
{
    return line.substr(0, line.find('('));
}

std::string first_arg(const std::string &line)
{
    std::size_t open = line.find('(');
    std::size_t end = line.find_first_of(",)", open);
    return line.substr(open + 1, end - open - 1);
}

// The number after the last "= ", or -1.
int result_of(const std::string &line)
{
    std::size_t eq = line.rfind("= ");
    return eq == std::string::npos ? -1 : std::atoi(line.c_str() + eq + 2);
}

bool starts_with(const std::string &s, const std::string &start)
{
    return s.compare(0, start.size(), start) == 0;
}

// Whether a call of this name puts bytes out: write, writev, pwrite64 ...
bool is_write_call(const std::string &name)
{
    return starts_with(name, "write") || starts_with(name, "pwrite");
}

bool is_read_call(const std::string &name)
{
    return starts_with(name, "read") || starts_with(name, "pread");
}

// The calls of a clean trace that act on the input or on stdout and stderr.
std::vector<target> targets_of(const std::vector<std::string> &trace, const std::string &input)
{
    std::vector<target> found;
    std::map<std::string, int> seen;
    std::string input_fd; // empty until the input is open
    for (const std::string &line : trace) {
        std::string name = call_name(line);
        int index = ++seen[name];
        std::string fd = first_arg(line);
        bool wanted = false;
        if (name == "open" || name == "openat") {
            wanted = line.find("\"" + input + "\"") != std::string::npos;
            if (wanted && result_of(line) >= 0)
                input_fd = std::to_string(result_of(line));
        } else {
            wanted = fd == "1" || fd == "2" || (!input_fd.empty() && fd == input_fd);
            if (name == "close" && fd == input_fd)
                input_fd.clear();
        }
        if (wanted)
            found.push_back({name, index, line, is_write_call(name) && fd == "1",
                             is_write_call(name) && fd == "2", name == "close" && fd == "1"});
    }
    return found;
}

// What a run did: its status, its two streams (out holds both when they
// were merged), and its trace.
struct outcome {
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> trace;
};

// A run of markpeek on input under strace, with the calls of TRACED in its
// trace and inject (strace options) failing some of them; with merged,
// stderr goes to the same file as stdout. scratch names its files.
outcome traced_run(const tools &t, const std::string &input, const std::string &scratch,
                   const std::vector<std::string> &inject, bool merged = false)
{
    std::string out_path = scratch + ".out";
    std::string trace_path = scratch + ".trace";
    std::fclose(std::fopen(out_path.c_str(), "w"));
    std::vector<std::string> args = {"-qq", "-o", trace_path, "-e", std::string("trace=") + TRACED};
    args.insert(args.end(), inject.begin(), inject.end());
    args.insert(args.end(), {"--", t.markpeek, input});
    run_result r = run_command(t.strace, args, merged, out_path);
    outcome o = {r.status, read_text(out_path), r.err, lines_of(read_text(trace_path))};
    unlink(out_path.c_str());
    unlink(trace_path.c_str());
    return o;
}

bool whole_line_prefix(const std::string &part, const std::string &whole)
{
    return starts_with(whole, part) && (part.empty() || part.back() == '\n');
}

// Whether part is whole with one stretch (possibly empty, possibly at the
// end) left out.
bool with_one_gap(const std::string &part, const std::string &whole)
{
    std::size_t same = 0;
    while (same < part.size() && same < whole.size() && part[same] == whole[same])
        ++same;
    std::size_t rest = part.size() - same;
    return same + rest <= whole.size() && whole.compare(whole.size() - rest, rest, part, same) == 0;
}

bool contains(const std::string &s, const std::string &part)
{
    return s.find(part) != std::string::npos;
}

// Whether text is one diagnostic line "NAME.cpp:LINE:FUNCTION:..." that
// ends in tail and its newline.
bool is_diagnostic_ending(const std::string &text, const std::string &tail)
{
    std::size_t first = text.find(".cpp:");
    if (first == std::string::npos || first == 0 || text.find('\n') != text.size() - 1)
        return false;
    std::size_t digits = first + 5;
    std::size_t after = digits;
    while (after < text.size() && text[after] >= '0' && text[after] <= '9')
        ++after;
    const std::string end = tail + "\n";
    return after > digits && after < text.size() && text[after] == ':' &&
           text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether a run that fails call has both streams in one file: every run
// but those of a failed write or close of stdout, whose two streams are
// told apart.
bool merges_streams(const target &call)
{
    return !is_write_call(call.name) && !call.is_close_out;
}

// Which of the endings a run came to, if any. A run whose streams were
// merged has both in run.out.
std::optional<ending> ending_of(const outcome &run, const outcome &clean, const target &t,
                                const error_kind &e)
{
    const std::string text = std::strerror(e.number);
    // With no descriptor to close, nothing was lost when nothing was listed.
    if (t.is_close_out && e.number == EBADF && clean.out.empty()) {
        if (run.status == clean.status && run.out.empty() && run.err == clean.err)
            return ending::same;
        return std::nullopt;
    }
    if (t.is_write_out || t.is_close_out) {
        // Every byte that reached stdout is the listing's, and the loss is
        // told, whatever the C library did with the bytes it held.
        if (run.status == 1 && starts_with(clean.out, run.out) &&
            is_diagnostic_ending(run.err, ":write of output failed: " + text))
            return ending::output_failed;
        return std::nullopt;
    }
    if (t.is_write_err) {
        if (run.status == clean.status && starts_with(clean.out, run.out) &&
            with_one_gap(run.err, clean.err))
            return ending::diagnostic_cut;
        return std::nullopt;
    }
    const std::string clean_merged = clean.out + clean.err;
    if (run.status == clean.status && run.out == clean_merged)
        return ending::same;
    if (run.status != 1)
        return std::nullopt;
    // The diagnostic is the last line, after whole lines of the listing.
    std::size_t last = run.out.rfind('\n', run.out.size() < 2 ? 0 : run.out.size() - 2);
    std::size_t split = last == std::string::npos ? 0 : last + 1;
    if (whole_line_prefix(run.out.substr(0, split), clean.out) &&
        is_diagnostic_ending(run.out.substr(split), ": " + text))
        return ending::failed_cleanly;
    return std::nullopt;
}

// The index of the call strace marked as injected, among calls of its name.
int injected_index(const std::vector<std::string> &trace, const std::string &name)
{
    int index = 0;
    for (const std::string &line : trace) {
        if (call_name(line) != name)
            continue;
        ++index;
        if (contains(line, "(INJECTED)"))
            return index;
    }
    return -1;
}

// s in quotes with its newlines shown, and only its start and end when long.
std::string shown(const std::string &s)
{
    constexpr std::size_t SHOWN = 120;
    std::string q = "\"";
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.size() > 2 * SHOWN && i == SHOWN) {
            q += "\" ... \"";
            i = s.size() - SHOWN;
        }
        q += s[i] == '\n' ? std::string("\\n") : std::string(1, s[i]);
    }
    return q + "\"";
}

// A cue chunk of 500 points whose lines fill more than two 4 KiB blocks of
// output, so that a write fails with lines both before and after it, and
// whose 12 KB are read in several blocks, so that a read fails with lines
// already written and others still in stdout's buffer.
bytes many_lines_wav()
{
    std::vector<cue_point> points;
    for (std::uint32_t i = 0; i < 500; ++i)
        points.push_back({0x80000000u + i, 0xFFFFFFFFu - i, i});
    return riff(cat({chunk("fmt ", fmt_pcm(1, 8000, 16)), chunk("data", bytes(4, 0)),
                     chunk("cue ", cue(points))}));
}

// A file to run markpeek on.
struct input {
    std::string path;
    bool long_listing; // fail only its reads, its writes and the close of stdout
};

// An input whose run under strace is the same as without it, with that
// clean run and the calls of it to fail.
struct fixture {
    input in;
    outcome clean;
    std::vector<target> calls;
};

// One run to make: a call of a fixture's clean run, failed with an error.
struct job {
    std::size_t fixture; // its index in the fixtures
    target call;
    error_kind error;
};

// How the runs ended: for each ending, the runs per "call error", and for
// (a) how the C library made up for it; and how many runs ended none of
// these ways.
struct tally {
    std::map<ending, std::map<std::string, int>> runs;
    int failures = 0;
};

// LeakSanitizer cannot run under ptrace; in a sanitizer build the leak
// check at exit would fail every traced run.
void leave_leaks_unchecked()
{
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    set_environment("ASAN_OPTIONS", options + "detect_leaks=0");
}

// Why strace cannot be used here, or an empty string when it can.
std::string strace_unusable(const tools &t)
{
    if (access(t.strace.c_str(), X_OK) != 0)
        return "strace not found (" + t.strace + ")";
    // Without ptrace, strace cannot start the program at all.
    run_result probe = run_command(t.strace, {"-qq", "-o", "/dev/null", "--", t.markpeek});
    if (probe.status != 1 || !contains(probe.err, "usage: markpeek"))
        return "strace cannot trace here (status " + std::to_string(probe.status) +
               "): " + probe.err.substr(0, probe.err.find('\n'));
    return "";
}

// The inputs named on the command line, and those written in dir: a long
// listing, for reads and writes that fail in the middle of the output (its
// seeks repeat, point after point, what the small fixtures already fail
// one by one); a cue chunk of no points, whose listing is empty; and a
// directory, whose first read fails with a reason of the system's own.
std::vector<input> inputs_of(char **first, char **last, const std::string &dir)
{
    std::vector<input> inputs;
    for (char **arg = first; arg != last; ++arg)
        inputs.push_back({*arg, false});
    const struct {
        const char *name;
        bytes content;
        bool long_listing;
    } written[] = {
        {"many-lines.wav", many_lines_wav(), true},
        {"no-points.wav",
         riff(cat({chunk("fmt ", fmt_pcm(1, 8000, 16)), chunk("data", bytes(4, 0)),
                   chunk("cue ", cue({}))})),
         false},
    };
    for (const auto &w : written) {
        inputs.push_back({dir + "/" + w.name, w.long_listing});
        write_file(inputs.back().path, w.content);
    }
    inputs.push_back({dir + "/a-directory", false});
    std::filesystem::create_directory(inputs.back().path);
    return inputs;
}

// The run of in under strace with no fault, which must match the run
// without strace; nothing when it does not.
std::optional<fixture> clean_run(const tools &t, const input &in, const std::string &scratch)
{
    outcome clean = traced_run(t, in.path, scratch, {});
    run_result direct = run_command(t.markpeek, {in.path});
    if (direct.status != clean.status || direct.out != clean.out || direct.err != clean.err) {
        std::printf("FAIL %s: the run under strace differs from the run without it\n",
                    in.path.c_str());
        return std::nullopt;
    }
    std::vector<target> calls = targets_of(clean.trace, in.path);
    if (clean.status == 0 &&
        std::none_of(calls.begin(), calls.end(), [](const target &c) { return c.is_close_out; })) {
        std::printf("FAIL %s: the listing ends without closing stdout, so a write that fails\n"
                    "  only at the close would pass unseen\n", in.path.c_str());
        return std::nullopt;
    }
    std::printf("%s: status %d, %zu lines, %zu calls on its input and output\n", in.path.c_str(),
                clean.status, lines_of(clean.out).size(), calls.size());
    return fixture{in, std::move(clean), std::move(calls)};
}

// Every call failed with EIO, each write and the close of stdout with
// ENOSPC too, and the close of stdout with EBADF as well.
std::vector<job> plan(const std::vector<fixture> &fixtures)
{
    std::vector<job> jobs;
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        for (const target &call : fixtures[f].calls) {
            const bool is_write = is_write_call(call.name);
            if (fixtures[f].in.long_listing && !is_write && !is_read_call(call.name) &&
                !call.is_close_out)
                continue;
            jobs.push_back({f, call, EIO_ERROR});
            if (is_write || call.is_close_out)
                jobs.push_back({f, call, ENOSPC_ERROR});
            if (call.is_close_out)
                jobs.push_back({f, call, EBADF_ERROR});
        }
    }
    return jobs;
}

void report_failure(const fixture &f, const job &j, const outcome &run, int landed)
{
    std::printf("FAIL %s: %s #%d failed with %s\n  call: %s\n", f.in.path.c_str(),
                j.call.name.c_str(), j.call.index, j.error.name, j.call.line.c_str());
    if (landed != j.call.index)
        std::printf("  the fault landed on call #%d instead\n", landed);
    std::printf("  status %d\n  stdout %s\n  stderr %s\n", run.status, shown(run.out).c_str(),
                shown(run.err).c_str());
}

// Makes the runs of jobs on a few threads, each with its files under
// root, and counts how each ended; a failure is reported as it comes.
tally run_all(const tools &t, const std::vector<fixture> &fixtures, const std::vector<job> &jobs,
              const std::string &root)
{
    tally result;
    std::mutex result_lock;
    std::atomic<std::size_t> next{0};
    auto worker = [&](unsigned number) {
        const std::string scratch = root + "/run" + std::to_string(number);
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const job &j = jobs[i];
            const fixture &f = fixtures[j.fixture];
            std::string inject = "inject=" + j.call.name + ":error=" + j.error.name +
                                 ":when=" + std::to_string(j.call.index);
            outcome run = traced_run(t, f.in.path, scratch, {"-e", inject}, merges_streams(j.call));
            int landed = injected_index(run.trace, j.call.name);
            std::optional<ending> e =
                landed == j.call.index ? ending_of(run, f.clean, j.call, j.error) : std::nullopt;
            std::lock_guard<std::mutex> hold(result_lock);
            if (e) {
                ++result.runs[*e][j.call.name + " " + j.error.name];
            } else {
                ++result.failures;
                report_failure(f, j, run, landed);
            }
        }
    };
    unsigned workers = std::max(1u, std::min(MAX_WORKERS, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back(worker, w);
    for (std::thread &thread : pool)
        thread.join();
    return result;
}

void print_summary(const tally &result, std::size_t faults, std::size_t inputs)
{
    std::printf("%zu faults injected into %zu fixtures\n", faults, inputs);
    for (ending e : ENDINGS) {
        int total = 0;
        std::string detail;
        if (auto found = result.runs.find(e); found != result.runs.end()) {
            for (const auto &[call, runs] : found->second) {
                total += runs;
                detail += (detail.empty() ? "" : ", ") + call + " " + std::to_string(runs);
            }
        }
        std::printf("%-60s %5d%s%s\n", describe(e), total, detail.empty() ? "" : "  ",
                    detail.c_str());
    }
    std::printf("%-60s %5d\n", "none of these (failures)", result.failures);
}

// The non-blocking pipe: a listing of this many lines (1.3 MB) fills the
// pipe many times over, and the reader starts only after a while, so
// writes fail with EAGAIN at places that differ from run to run.
constexpr std::uint32_t PIPE_POINTS = 100000;
constexpr int PIPE_RUNS = 10;
constexpr auto PIPE_READER_DELAY = std::chrono::milliseconds(20);

// Starts markpeek on path with stdout on out_fd, or closed when out_fd is
// -1, stderr into the file err_path, and close_fd closed; -1 on failure.
pid_t start_markpeek(const std::string &markpeek, const std::string &path, int out_fd,
                     const std::string &err_path, int close_fd = -1)
{
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err_fd < 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    else
        posix_spawn_file_actions_addclose(&actions, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    if (close_fd >= 0)
        posix_spawn_file_actions_addclose(&actions, close_fd);
    std::string program = markpeek;
    std::string argument = path;
    char *argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(err_fd);
    return rc == 0 ? pid : -1;
}

int exit_status(pid_t pid)
{
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid)
        return -3;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// One run of markpeek on path with stdout a non-blocking pipe; its status,
// stdout and stderr.
outcome pipe_run(const std::string &markpeek, const std::string &path, const std::string &err_path)
{
    int ends[2];
    if (pipe(ends) != 0 || fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK) != 0)
        return {-3, "", "pipe: " + std::string(std::strerror(errno)), {}};
    pid_t pid = start_markpeek(markpeek, path, ends[1], err_path, ends[0]);
    close(ends[1]);
    std::this_thread::sleep_for(PIPE_READER_DELAY);
    std::string out;
    char block[65536];
    for (ssize_t n; pid >= 0 && (n = read(ends[0], block, sizeof block)) != 0;) {
        if (n > 0)
            out.append(block, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(ends[0]);
    int status = exit_status(pid);
    return {status, out, read_text(err_path), {}};
}

// A caller may close stdout, or send it to a full device. With nothing to
// list, neither is a failure (for a closed stdout, as with the GNU tools);
// with cue points to list, the lost listing is told. The full device is
// left out where the system has none.
int check_stdout_without_room(const std::string &markpeek, const std::string &dir)
{
    const struct {
        const char *name;
        const char *device; // null for a closed stdout
        int error;
    } destinations[] = {{"closed", nullptr, EBADF}, {"on a full device", full_device(), ENOSPC}};
    const struct {
        const char *name;
        std::vector<cue_point> points;
        int status;
    } cases[] = {{"no points", {}, 0}, {"two points", {{1, 0, 0}, {2, 512, 512}}, 1}};
    int failures = 0;
    for (const auto &d : destinations) {
        if (d.device != nullptr && no_full_device() != nullptr)
            continue;
        const std::string lost = std::string(":write of output failed: ") + std::strerror(d.error);
        for (const auto &c : cases) {
            const std::string path = dir + "/no-room.wav";
            write_file(path, riff(cat({chunk("fmt ", fmt_pcm(1, 8000, 16)),
                                       chunk("data", bytes(4, 0)), chunk("cue ", cue(c.points))})));
            int out_fd = d.device == nullptr ? -1 : open(d.device, O_WRONLY);
            int status = exit_status(start_markpeek(markpeek, path, out_fd, dir + "/no-room.err"));
            if (out_fd >= 0)
                close(out_fd);
            std::string err = read_text(dir + "/no-room.err");
            bool ok = status == c.status &&
                      (c.status == 0 ? err.empty() : is_diagnostic_ending(err, lost));
            std::printf("%s stdout %s, %s: status %d, stderr %s\n", ok ? "ok  " : "FAIL", d.name,
                        c.name, status, shown(err).c_str());
            failures += ok ? 0 : 1;
        }
    }
    return failures;
}

// Runs markpeek into a non-blocking pipe PIPE_RUNS times; returns how many
// runs ended otherwise than with the whole listing and status 0, or the
// listing's first bytes, status 1 and the one diagnostic of the write.
int check_nonblocking_pipe(const std::string &markpeek, const std::string &dir)
{
    std::vector<cue_point> points;
    for (std::uint32_t i = 0; i < PIPE_POINTS; ++i)
        points.push_back({i + 1, i * 7, i});
    const std::string path = dir + "/pipe.wav";
    write_file(path, riff(cat({chunk("fmt ", fmt_pcm(1, 8000, 16)), chunk("data", bytes(4, 0)),
                               chunk("cue ", cue(points))})));
    const std::string listing = listing_of(points);
    const std::string again = std::string(":write of output failed: ") + std::strerror(EAGAIN);
    int failures = 0;
    int cut = 0;
    for (int run = 0; run < PIPE_RUNS; ++run) {
        outcome o = pipe_run(markpeek, path, dir + "/pipe.err");
        bool whole = o.status == 0 && o.out == listing && o.err.empty();
        bool told = o.status == 1 && starts_with(listing, o.out) && is_diagnostic_ending(o.err, again);
        cut += told ? 1 : 0;
        if (!whole && !told) {
            ++failures;
            std::printf("FAIL non-blocking pipe, run %d: status %d, %zu of %zu bytes\n"
                        "  stdout %s\n  stderr %s\n", run + 1, o.status, o.out.size(),
                        listing.size(), shown(o.out).c_str(), shown(o.err).c_str());
        }
    }
    std::printf("non-blocking pipe: %d runs of %u lines, %d cut short and told, %d failures\n",
                PIPE_RUNS, PIPE_POINTS, cut, failures);
    return failures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fault_injection STRACE MARKPEEK FIXTURE...\n");
        return 1;
    }
    const tools t = {argv[1], argv[2]};
    leave_leaks_unchecked();
    std::string root = temp_root() + "/markpeek-faults-XXXXXX";
    if (mkdtemp(root.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::error_code ignored;
    // These two need no strace.
    int pipe_failures =
        check_stdout_without_room(t.markpeek, root) + check_nonblocking_pipe(t.markpeek, root);
    if (std::string why = strace_unusable(t); !why.empty()) {
        std::filesystem::remove_all(root, ignored);
        std::printf("skipped: %s\n", why.c_str());
        return pipe_failures == 0 ? EXIT_SKIP : 1;
    }

    const std::vector<input> inputs = inputs_of(argv + 3, argv + argc, root);
    std::vector<fixture> fixtures;
    int unclean = 0;
    for (const input &in : inputs) {
        if (std::optional<fixture> f = clean_run(t, in, root + "/clean"))
            fixtures.push_back(std::move(*f));
        else
            ++unclean;
    }
    const std::vector<job> jobs = plan(fixtures);
    tally result = run_all(t, fixtures, jobs, root);
    result.failures += unclean + pipe_failures;
    std::filesystem::remove_all(root, ignored);

    print_summary(result, jobs.size(), inputs.size());
    return result.failures == 0 ? 0 : 1;
}
