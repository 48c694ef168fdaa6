// SPDX-License-Identifier: MIT
// Fails, one at a time, every system call that markpeek makes on its input
// and its output, through strace's fault injection, and checks how each run
// ends. Usage: fault_injection STRACE MARKPEEK FIXTURE...
//
// A clean run under strace lists the calls: the openat of the input path,
// the read, lseek, newfstatat, fstat and close calls on the descriptor it
// returned, and the calls on descriptors 1 and 2; the dynamic loader's calls
// are left alone. Each is then failed with EIO, and each write also with
// ENOSPC. A run must end in one of four ways:
//   (a) exactly as the clean run;
//   (b) status 1, stdout a prefix of whole lines of the clean run's, and one
//       diagnostic line carrying the injected error's text or "unexpected EOF";
//   (c) a failed write of stdout: status 1, the one diagnostic "write of
//       output failed: <text>", and stdout the clean run's with one stretch
//       missing: the lost block, which may be followed by the later ones, as
//       the C library goes on writing after a failed block;
//   (d) a failed write of the diagnostic: status 1, stdout a prefix of whole
//       lines of the clean run's, and an empty stderr.
// Exits 0 when every run ends so, 1 otherwise, 77 when strace is missing or
// cannot trace here.
#include "riff_writer.hpp"
#include "platform.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int EXIT_SKIP = 77;
constexpr const char *TRACED = "openat,read,lseek,?newfstatat,?fstat,write,close";

// One system call of the clean run that is to be failed.
struct target {
    std::string name;  // as strace names it
    int index;         // 1 for the first call of that name, counted as strace's when= counts
    std::string line;  // the clean run's trace line, for the report
    bool is_write_out; // write on descriptor 1
    bool is_write_err; // write on descriptor 2
};

struct error_kind {
    int number;
    const char *name;
};
constexpr error_kind EIO_ERROR = {EIO, "EIO"};
constexpr error_kind ENOSPC_ERROR = {ENOSPC, "ENOSPC"};

const char *const ENDINGS[] = {
    "(a) same as the clean run",
    "(b) status 1, whole lines, one diagnostic with the error",
    "(c) output cut, \"write of output failed\"",
    "(d) diagnostic lost, status 1, empty stderr",
};
constexpr int ENDING_COUNT = 4;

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
                             name == "write" && fd == "2"});
    }
    return found;
}

struct outcome {
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> trace;
};

outcome traced_run(const std::string &strace, const std::string &markpeek,
                   const std::string &input, const std::string &scratch,
                   const std::vector<std::string> &inject)
{
    std::string out_path = scratch + ".out";
    std::string trace_path = scratch + ".trace";
    std::fclose(std::fopen(out_path.c_str(), "w"));
    std::vector<std::string> args = {"-qq", "-o", trace_path, "-e", std::string("trace=") + TRACED};
    args.insert(args.end(), inject.begin(), inject.end());
    args.insert(args.end(), {"--", markpeek, input});
    run_result r = run_command(strace, args, false, out_path);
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

// Which of the four endings a run came to, or -1 for none.
int ending_of(const outcome &run, const outcome &clean, const target &t, const error_kind &e)
{
    if (run.status == clean.status && run.out == clean.out && run.err == clean.err)
        return 0;
    if (run.status != 1)
        return -1;
    std::string text = std::strerror(e.number);
    if (t.is_write_out && with_one_gap(run.out, clean.out) && one_line(run.err) &&
        contains(run.err, "write of output failed: " + text))
        return 2;
    if (whole_line_prefix(run.out, clean.out) && one_line(run.err) &&
        (contains(run.err, text) || contains(run.err, "unexpected EOF")))
        return 1;
    if (t.is_write_err && whole_line_prefix(run.out, clean.out) && run.err.empty())
        return 3;
    return -1;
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
// output, so that a write fails with lines both before and after it.
bytes many_lines_wav()
{
    std::vector<cue_point> points;
    for (std::uint32_t i = 0; i < 500; ++i)
        points.push_back({0x80000000u + i, 0xFFFFFFFFu - i, i});
    return riff(cat({chunk("fmt ", fmt_pcm(1, 8000, 16)), chunk("data", bytes(4, 0)),
                     chunk("cue ", cue(points))}));
}

struct job {
    std::string input;
    const outcome *clean;
    target call;
    error_kind error;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: fault_injection STRACE MARKPEEK FIXTURE...\n");
        return 1;
    }
    const std::string strace = argv[1];
    const std::string markpeek = argv[2];
    if (access(strace.c_str(), X_OK) != 0) {
        std::printf("skipped: strace not found (%s)\n", strace.c_str());
        return EXIT_SKIP;
    }

    // LeakSanitizer cannot run under ptrace; in a sanitizer build the
    // leak check at exit would fail every traced run.
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string asan_options = asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "";
    setenv("ASAN_OPTIONS", (asan_options + "detect_leaks=0").c_str(), 1);

    // Without ptrace, strace cannot start the program at all.
    run_result probe = run_command(strace, {"-qq", "-o", "/dev/null", "--", markpeek});
    if (probe.status != 1 || !contains(probe.err, "usage: markpeek")) {
        std::printf("skipped: strace cannot trace here (status %d): %s\n", probe.status,
                    probe.err.substr(0, probe.err.find('\n')).c_str());
        return EXIT_SKIP;
    }

    std::string root = temp_root() + "/markpeek-faults-XXXXXX";
    if (mkdtemp(root.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }

    std::vector<std::string> inputs(argv + 3, argv + argc);
    inputs.push_back(root + "/many-lines.wav");
    write_file(inputs.back(), many_lines_wav());

    std::vector<outcome> cleans;
    cleans.reserve(inputs.size());
    std::vector<job> jobs;
    int failures = 0;
    for (const std::string &input : inputs) {
        cleans.push_back(traced_run(strace, markpeek, input, root + "/clean", {}));
        const outcome &clean = cleans.back();
        run_result direct = run_command(markpeek, {input});
        if (direct.status != clean.status || direct.out != clean.out || direct.err != clean.err) {
            std::printf("FAIL %s: the run under strace differs from the run without it\n",
                        input.c_str());
            ++failures;
            continue;
        }
        std::vector<target> calls = targets_of(clean.trace, input);
        std::printf("%s: status %d, %zu lines, %zu calls on its input and output\n",
                    input.c_str(), clean.status, lines_of(clean.out).size(), calls.size());
        // The long listing is there for writes that fail in the middle of
        // the output; its reads repeat, point after point, what the small
        // fixtures already fail one by one.
        const bool writes_only = &input == &inputs.back();
        for (const target &t : calls) {
            if (writes_only && t.name != "write")
                continue;
            jobs.push_back({input, &clean, t, EIO_ERROR});
            if (t.name == "write")
                jobs.push_back({input, &clean, t, ENOSPC_ERROR});
        }
    }

    // [ending][call:error] = runs
    std::map<std::string, int> by_ending[ENDING_COUNT];
    std::mutex report_lock;
    std::atomic<std::size_t> next{0};
    auto worker = [&](int number) {
        std::string scratch = root + "/run" + std::to_string(number);
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const job &j = jobs[i];
            std::string inject = "inject=" + j.call.name + ":error=" + j.error.name +
                                 ":when=" + std::to_string(j.call.index);
            outcome run = traced_run(strace, markpeek, j.input, scratch, {"-e", inject});
            int landed = injected_index(run.trace, j.call.name);
            int ending = landed == j.call.index ? ending_of(run, *j.clean, j.call, j.error) : -1;
            std::lock_guard<std::mutex> hold(report_lock);
            if (ending >= 0) {
                ++by_ending[ending][j.call.name + " " + j.error.name];
                continue;
            }
            ++failures;
            std::printf("FAIL %s: %s #%d failed with %s\n  call: %s\n", j.input.c_str(),
                        j.call.name.c_str(), j.call.index, j.error.name, j.call.line.c_str());
            if (landed != j.call.index)
                std::printf("  the fault landed on call #%d instead\n", landed);
            std::printf("  status %d\n  stdout %s\n  stderr %s\n", run.status,
                        quoted(run.out).c_str(), quoted(run.err).c_str());
        }
    };
    unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back(worker, static_cast<int>(w));
    for (std::thread &t : pool)
        t.join();
    unlink(inputs.back().c_str());
    rmdir(root.c_str());

    std::printf("%zu faults injected into %zu fixtures\n", jobs.size(), inputs.size());
    for (int e = 0; e < ENDING_COUNT; ++e) {
        int total = 0;
        std::string detail;
        for (const auto &[call, runs] : by_ending[e]) {
            total += runs;
            detail += (detail.empty() ? "" : ", ") + call + " " + std::to_string(runs);
        }
        std::printf("%-60s %5d%s%s\n", ENDINGS[e], total, detail.empty() ? "" : "  ",
                    detail.c_str());
    }
    std::printf("%-60s %5d\n", "none of these (failures)", failures);
    return failures == 0 ? 0 : 1;
}
