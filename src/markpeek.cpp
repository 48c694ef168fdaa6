// SPDX-License-Identifier: MIT
// markpeek: lists the cue points of a WAVE file, one "id: position" line each.
#include "parseriff.hpp"
#include "util.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr std::uint32_t ID_FMT = 0x666D7420;  // "fmt "
constexpr std::uint32_t ID_CUE = 0x63756520;  // "cue "
constexpr std::uint32_t ID_DATA = 0x64617461; // "data"

// A cue chunk holds a 32-bit count and then that many 24-byte cue points:
// identifier, position, and four fields this command does not read.
constexpr std::int64_t CUE_COUNT_SIZE = 4;
constexpr std::int64_t CUE_POINT_SIZE = 24;
constexpr std::int32_t CUE_POSITION_OFFSET = 4;

// Places in the chunk table.
constexpr int FMT_INDEX = 0;
constexpr int CUE_INDEX = 1;
constexpr int DATA_INDEX = 2;
constexpr int CHUNK_COUNT = 3;

// The listing is a data format for scripts: lines end in a bare newline on
// every host, so Windows must not turn it into CR LF.
void use_binary_output()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    use_binary_output();
    if (argc != 2)
        fail_msg("usage: markpeek infile.wav");

    std::FILE *stream = std::fopen(argv[1], "rb");
    if (stream == nullptr)
        fail_sys("open of input failed");

    std::int32_t chunks_start = 0;
    std::int32_t chunks_end = 0;
    check_riff_wave(stream, &chunks_start, &chunks_end);

    chunk_desc chunks[CHUNK_COUNT] = {};
    chunks[FMT_INDEX].id = ID_FMT;
    chunks[CUE_INDEX].id = ID_CUE;
    chunks[CUE_INDEX].optional = 1;
    chunks[DATA_INDEX].id = ID_DATA;
    if (find_chunks(stream, chunks_start, chunks_end, chunks, CHUNK_COUNT, 1) != 0)
        fail_msg("RIFF parse failed");

    const chunk_desc &cue = chunks[CUE_INDEX];
    if (!cue.found)
        fail_msg("RIFF does not have a cue chunk");
    if (cue.data_size < CUE_COUNT_SIZE)
        fail_msg("cue chunk too short");

    // Only cue points that lie wholly inside the chunk are read: a count
    // larger than the chunk would otherwise list the bytes of whatever
    // follows it as cue points.
    std::uint32_t count = get_32_le_seek(cue.data_offset, stream);
    std::int64_t held = (cue.data_size - CUE_COUNT_SIZE) / CUE_POINT_SIZE;
    std::int64_t listed = count < held ? count : held;
    for (std::int64_t i = 0; i < listed; ++i) {
        // Inside the chunk, and so inside the form: the offset fits 32 bits.
        auto entry = static_cast<std::int32_t>(cue.data_offset + CUE_COUNT_SIZE +
                                               i * CUE_POINT_SIZE);
        auto id = static_cast<std::int32_t>(get_32_le_seek(entry, stream));
        auto position = static_cast<std::int32_t>(
            get_32_le_seek(entry + CUE_POSITION_OFFSET, stream));
        // Stop at the first failed write: the C library may drop or keep
        // what it could not write, and lines written after a lost block
        // would no longer be the start of the listing.
        if (std::printf("%d: %ld\n", static_cast<int>(id), static_cast<long>(position)) < 0 ||
            std::ferror(stdout))
            fail_sys_stdout_failed("write of output failed");
    }
    // Lines lost to a full disk or a failing device must not pass unsaid,
    // not even behind the diagnostic below, which says they were listed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail_sys_stdout_failed("write of output failed");
    if (count > held)
        fail_msg("cue chunk holds fewer cue points than its count");
    std::fclose(stream);
    // Some file systems (NFS, disk quotas) report a failed write only when
    // the file is closed. The close comes last, after every check that
    // reports through the stream. A caller may have closed stdout: then the
    // input took its descriptor, writes to it fail (it is open only for
    // reading), and closing stdout finds no descriptor. As with the GNU
    // tools, that is no failure when nothing was written.
    if (std::fclose(stdout) != 0 && (listed != 0 || errno != EBADF))
        fail_sys_stdout_failed("write of output failed");
    return 0;
}
