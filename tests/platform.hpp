// SPDX-License-Identifier: MIT
// What the tests need from the system they run on, as plain functions:
// starting a program with files for its streams, temporary files, devices,
// and the reasons a test cannot hold here. platform_posix.cpp and
// platform_windows.cpp hold the two versions; tests/CMakeLists.txt builds
// one of them into test_tools, which the tests and the fuzz tools link.
#ifndef MARKPEEK_TESTS_PLATFORM_HPP
#define MARKPEEK_TESTS_PLATFORM_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Running programs.

struct run_result {
    int status; // exit status; -1 when killed by a signal, -2 when it timed out
    std::string out;
    std::string err;
};

// Runs program with args. With merged, stderr goes where stdout goes and
// out holds both in the order written. A non-empty stdout_path sends stdout
// to that existing file instead of capturing it. A run longer than
// timeout_seconds is killed. In a cross build for Linux the program runs
// under the build's emulator; paths and arguments are UTF-8 everywhere.
run_result run_command(const std::string &program, const std::vector<std::string> &args,
                       bool merged = false, const std::string &stdout_path = "",
                       int timeout_seconds = 20);

// Files and the environment.

// The folder for temporary files: $TMPDIR, or else /tmp (the user's
// temporary folder on Windows).
std::string temp_root();

// Sets the environment variable name to value, for this process and the
// programs it starts.
void set_environment(const char *name, const std::string &value);

// A new empty file open for reading and writing, removed when it is closed
// or the process ends: the C library's tmpfile, or on Windows, where that
// writes in the root of the drive, a file of that kind in temp_root().
std::FILE *temp_stream();

// Pieces of a sparse file: content at an offset, zeros everywhere else.
struct placed_bytes {
    std::int64_t offset;
    std::vector<std::uint8_t> content;
};
// Writes a file of total_size bytes, zero but for parts. The zeros are not
// written: where the file system can leave a hole, they take no space.
void write_sparse_file(const std::string &path, std::int64_t total_size,
                       const std::vector<placed_bytes> &parts);

// Devices and streams.

// The device that discards writes.
const char *null_device();

// The device on which every write fails with ENOSPC; call only when
// no_full_device() is null.
const char *full_device();

// The reading end of a new pipe, as a stream. Its writing end stays open,
// so a read would wait; the tests only seek it.
std::FILE *pipe_reader();

// Makes descriptor 2 write where stdout writes now, byte for byte (no text
// mode). False when that fails.
bool stderr_to_stdout();

// Whether opening a directory as a file succeeds (and the first read then
// fails), as on POSIX systems, rather than failing at the open.
bool directories_open_as_files();

// What a logging stream received: the size of each write and the bytes.
struct write_log {
    std::vector<std::size_t> sizes;
    std::vector<std::uint8_t> content;
};
// An unbuffered stream for writing that appends each write it receives to
// *log, so that each fwrite reaches it whole. Only where
// no_custom_streams() is null.
std::FILE *logging_stream(write_log *log);

// The operations of a faulty_stream that fail with EIO.
struct stream_faults {
    std::int64_t reads_from = -1; // reads that start at this offset or later; -1 for none
    bool seek_to_end = false;     // seeks relative to the end
    bool position = false;        // queries of the position (seeks by 0 from it), as ftell makes
};
// A stream for reading content, whose operations named in faults fail.
// Only where no_custom_streams() is null.
std::FILE *faulty_stream(const std::vector<std::uint8_t> &content, stream_faults faults);

// Caps this process's address space at max_bytes, so that a larger
// allocation fails. Only where no_address_space_limit() is null. Under
// AddressSanitizer, whose shadow memory needs more than such a cap
// leaves, the cap is its allocator's, which a process takes from its
// environment when it starts: call limit_started_allocations first, in
// the process that starts the one to be capped (a death test's).
void limit_address_space(std::size_t max_bytes);
// Under AddressSanitizer, gives the programs this process starts from now
// on its allocator's cap of max_bytes per allocation (none for 0);
// elsewhere it does nothing.
void limit_started_allocations(std::size_t max_bytes);

// Why a test cannot hold here, or null where it can.

// No device on which every write fails.
const char *no_full_device();
// Reading a stream open only for writing sets no error indicator.
const char *no_read_error_from_write_only_stream();
// No stream whose reads, writes and seeks go to functions of the test's own.
const char *no_custom_streams();
// No limit on address space that makes malloc fail.
const char *no_address_space_limit();
// The C runtime writes out what a stream still holds even when the process
// ends by _Exit, so an unwritten buffer cannot be told from a flushed one.
const char *no_exit_without_flush();

#endif
