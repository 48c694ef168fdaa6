// SPDX-License-Identifier: MIT
// Fails, one at a time, every system call that markpeek makes on its input
// and its output, through strace's fault injection, and checks how each run
// ends. Usage: fault_injection STRACE MARKPEEK FIXTURE...
//
// A clean run under strace lists the calls: the openat of the input path,
// the read, lseek, newfstatat, fstat and close calls on the descriptor it
// returned, and the calls on descriptors 1 and 2; the dynamic loader's calls
// are left alone. Each is then failed with EIO, and each write and the
// close of stdout also with ENOSPC. A run whose failed call is neither a
// write nor the close of stdout has both streams in one file, to show their
// order. A run must end in one of five ways:
//   (a) exactly as the clean run, where the C library made up for the call
//       and the trace shows how: a read-ahead of fseek, after which it seeks
//       on and reads the bytes again; a seek that only re-syncs the
//       descriptor to where it already is; an fstat for the buffer size or
//       the end, for which it has a default or asks lseek; the seek at exit
//       that gives back the bytes read ahead; the close of the input after
//       its last read;
//   (b) status 1, every line of output a whole line of the clean run's, in
//       order, and then as the last line one diagnostic naming the failed C
//       call ("open of input failed", "fread: fread", "fseek") and the
//       injected error's text;
//   (c) a failed write of stdout: status 1, the one diagnostic "write of
//       output failed: <text>", and stdout the clean run's with one stretch
//       missing: the lost block, which may be followed by the later ones, as
//       the C library goes on writing after a failed block;
//   (d) a failed write of the diagnostic: status 1, stdout a prefix of whole
//       lines of the clean run's, and an empty stderr;
//   (e) a failed close of stdout, as a file system may report a failed
//       write only then: status 1, stdout the clean run's whole, and the
//       one diagnostic "write of output failed: <text>".
// Exits 0 when every run ends so, 1 otherwise, 77 when strace is missing or
// cannot trace here. CTest runs it as the test fault_injection in a native
// build (tests/CMakeLists.txt).
#include "platform.hpp"
#include "riff_writer.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int EXIT_SKIP = 77;
constexpr const char *TRACED = "openat,read,lseek,?newfstatat,?fstat,write,close";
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

// The five ways a run may end, (a) to (e) above.
enum class ending { same, whole_lines, output_cut, diagnostic_lost, close_failed };
constexpr ending ENDINGS[] = {ending::same, ending::whole_lines, ending::output_cut,
                              ending::diagnostic_lost, ending::close_failed};

const char *describe(ending e)
{
    switch (e) {
    case ending::same:
        return "(a) same as the clean run, made up for by the C library";
    case ending::whole_lines:
        return "(b) status 1, whole lines, then the diagnostic of the call";
    case ending::output_cut:
        return "(c) output cut, \"write of output failed\"";
    case ending::diagnostic_lost:
        return "(d) diagnostic lost, status 1, empty stderr";
    case ending::close_failed:
        return "(e) close of stdout failed, \"write of output failed\"";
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
        if (name == "openat") {
            wanted = line.find("\"" + input + "\"") != std::string::npos;
            if (wanted && result_of(line) >= 0)
                input_fd = std::to_string(result_of(line));
        } else {
            wanted = fd == "1" || fd == "2" || (!input_fd.empty() && fd == input_fd);
            if (name == "close" && fd == input_fd)
                input_fd.clear();
        }
        if (wanted)
            found.push_back({name, index, line, name == "write" && fd == "1",
                             name == "write" && fd == "2", name == "close" && fd == "1"});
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
    return whole.compare(0, part.size(), part) == 0 && (part.empty() || part.back() == '\n');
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

bool one_line(const std::string &err)
{
    return !err.empty() && err.find('\n') == err.size() - 1;
}

bool contains(const std::string &s, const std::string &part)
{
    return s.find(part) != std::string::npos;
}

bool ends_with(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The arguments of a trace line, split at ", " (enough for the calls
// whose arguments are read here: lseek, fstat and newfstatat).
std::vector<std::string> args_of(const std::string &line)
{
    std::size_t open = line.find('(');
    std::string inside = line.substr(open + 1, line.find(')', open) - open - 1);
    std::vector<std::string> args;
    for (std::size_t start = 0;;) {
        std::size_t comma = inside.find(", ", start);
        args.push_back(inside.substr(start, comma - start));
        if (comma == std::string::npos)
            return args;
        start = comma + 2;
    }
}

// How the C library made up for the failed call of a run whose outcome is
// the clean run's, as its trace shows; null when the trace shows nothing of
// the kind, so that the tool must have let the failure pass.
const char *made_up_for(const std::vector<std::string> &trace)
{
    std::size_t at = 0;
    while (at < trace.size() && !contains(trace[at], "(INJECTED)"))
        ++at;
    if (at == trace.size())
        return nullptr;
    const std::string &failed = trace[at];
    const std::string name = call_name(failed);
    const std::string fd = first_arg(failed);

    // Where the descriptor stood before the call, and its call before and
    // after, counted from the openat that returned it (the dynamic loader
    // may have used the same number before).
    std::size_t opened = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (call_name(trace[i]) == "openat" && std::to_string(result_of(trace[i])) == fd)
            opened = i + 1;
    }
    long offset = 0;
    std::string before;
    for (std::size_t i = opened; i < at; ++i) {
        if (call_name(trace[i]) == "openat" || first_arg(trace[i]) != fd)
            continue;
        before = trace[i];
        if (call_name(trace[i]) == "lseek")
            offset = result_of(trace[i]);
        else if (call_name(trace[i]) == "read" && result_of(trace[i]) > 0)
            offset += result_of(trace[i]);
    }
    std::string after;
    for (std::size_t i = at + 1; i < trace.size() && after.empty(); ++i) {
        if (call_name(trace[i]) != "openat" && first_arg(trace[i]) == fd)
            after = trace[i];
    }

    if (name == "read" && call_name(after) == "lseek" && args_of(after).at(2) == "SEEK_CUR")
        return "read-ahead of fseek";
    if (name == "lseek" && args_of(failed).at(2) == "SEEK_SET" &&
        std::atol(args_of(failed).at(1).c_str()) == offset)
        return "re-sync to the same offset";
    if ((name == "newfstatat" || name == "fstat") && call_name(after) == "lseek" &&
        args_of(after).at(1) == "0" && args_of(after).at(2) == "SEEK_END")
        return "fstat for the end, asked of lseek";
    if ((name == "newfstatat" || name == "fstat") && before.empty())
        return "fstat for the buffer size";
    if (name == "lseek" && args_of(failed).at(2) == "SEEK_CUR" && after.empty())
        return "unread bytes given back at exit";
    // Not so stdout's: its close is where a failed write may show.
    if (name == "close" && after.empty() && fd != "1" && fd != "2")
        return "close after the last read";
    return nullptr;
}

// What the diagnostic for a failed call ends in: the C call it failed and
// the error's text. Empty for calls no C function passes on.
std::string diagnostic_ending(const std::string &call, const std::string &text)
{
    if (call == "openat")
        return ":open of input failed: " + text + "\n";
    if (call == "read")
        return ":fread: fread: " + text + "\n";
    if (call == "lseek")
        return ":fseek: " + text + "\n";
    return "";
}

// Whether a run that fails call has both streams in one file: every run
// but those of a failed write or close of stdout, whose two streams are
// told apart.
bool merges_streams(const target &call)
{
    return call.name != "write" && !call.is_close_out;
}

// Which of the four endings a run came to, if any. A run whose streams
// were merged has both in run.out.
std::optional<ending> ending_of(const outcome &run, const outcome &clean, const target &t,
                                const error_kind &e)
{
    const bool merged = merges_streams(t);
    const std::string clean_out = merged ? clean.out + clean.err : clean.out;
    const std::string clean_err = merged ? "" : clean.err;
    if (run.status == clean.status && run.out == clean_out && run.err == clean_err &&
        made_up_for(run.trace) != nullptr)
        return ending::same;
    if (run.status != 1)
        return std::nullopt;
    std::string text = std::strerror(e.number);
    const std::string write_failed = ":write of output failed: " + text + "\n";
    if (t.is_close_out && run.out == clean.out && one_line(run.err) &&
        ends_with(run.err, write_failed))
        return ending::close_failed;
    if (t.is_write_out && with_one_gap(run.out, clean.out) && one_line(run.err) &&
        ends_with(run.err, write_failed))
        return ending::output_cut;
    if (merged) {
        // The diagnostic is the last line, after whole lines of the listing.
        std::string want = diagnostic_ending(t.name, text);
        std::size_t last = run.out.rfind('\n', run.out.size() < 2 ? 0 : run.out.size() - 2);
        std::size_t split = last == std::string::npos ? 0 : last + 1;
        std::string lines = run.out.substr(0, split);
        std::string diagnostic = run.out.substr(split);
        if (!want.empty() && whole_line_prefix(lines, clean.out) && one_line(diagnostic) &&
            ends_with(diagnostic, want))
            return ending::whole_lines;
    }
    if (t.is_write_err && whole_line_prefix(run.out, clean.out) && run.err.empty())
        return ending::diagnostic_lost;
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

std::string quoted(const std::string &s)
{
    std::string q = "\"";
    for (char c : s)
        q += c == '\n' ? std::string("\\n") : std::string(1, c);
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
    bool long_listing; // fail only its reads and writes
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

// The inputs named on the command line, and a long listing written in dir
// for reads and writes that fail in the middle of the output. Its seeks
// repeat, point after point, what the small fixtures already fail one by
// one.
std::vector<input> inputs_of(char **first, char **last, const std::string &dir)
{
    std::vector<input> inputs;
    for (char **arg = first; arg != last; ++arg)
        inputs.push_back({*arg, false});
    inputs.push_back({dir + "/many-lines.wav", true});
    write_file(inputs.back().path, many_lines_wav());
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

// Every call failed with EIO, and each write and the close of stdout with
// ENOSPC too.
std::vector<job> plan(const std::vector<fixture> &fixtures)
{
    std::vector<job> jobs;
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        for (const target &call : fixtures[f].calls) {
            const bool is_write = call.name == "write";
            if (fixtures[f].in.long_listing && !is_write && call.name != "read" &&
                !call.is_close_out)
                continue;
            jobs.push_back({f, call, EIO_ERROR});
            if (is_write || call.is_close_out)
                jobs.push_back({f, call, ENOSPC_ERROR});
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
    std::printf("  status %d\n  stdout %s\n  stderr %s\n", run.status, quoted(run.out).c_str(),
                quoted(run.err).c_str());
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
                // The same endings are told apart by how the C library made up for the call.
                std::string how = *e == ending::same ? std::string(" (") + made_up_for(run.trace) + ")" : "";
                ++result.runs[*e][j.call.name + " " + j.error.name + how];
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

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fault_injection STRACE MARKPEEK FIXTURE...\n");
        return 1;
    }
    const tools t = {argv[1], argv[2]};
    leave_leaks_unchecked();
    if (std::string why = strace_unusable(t); !why.empty()) {
        std::printf("skipped: %s\n", why.c_str());
        return EXIT_SKIP;
    }

    std::string root = temp_root() + "/markpeek-faults-XXXXXX";
    if (mkdtemp(root.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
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
    result.failures += unclean;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);

    print_summary(result, jobs.size(), inputs.size());
    return result.failures == 0 ? 0 : 1;
}
