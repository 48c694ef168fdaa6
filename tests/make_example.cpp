// SPDX-License-Identifier: MIT
// Writes the shipped example WAVE file and the listing markpeek gives for it:
//   make_example examples/markers.wav examples/markers.txt
// or, for the README's samples, the example with its second cue point
// moved onto the third, so that two cue points share one position:
//   make_example --repeated-position out.wav
// or the example with its last two positions at 2^31 and 2^32 - 1, which
// markpeek prints as negative numbers:
//   make_example --large-positions out.wav
#include "riff_writer.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char **argv)
{
    const bool repeated = argc == 3 && std::strcmp(argv[1], "--repeated-position") == 0;
    const bool large = argc == 3 && std::strcmp(argv[1], "--large-positions") == 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_example out.wav out.txt\n"
                             "       make_example --repeated-position out.wav\n"
                             "       make_example --large-positions out.wav\n");
        return 1;
    }
    try {
        if (repeated) {
            std::vector<cue_point> points = markers_points();
            points[1].position = points[2].position;
            points[1].sample_offset = points[2].sample_offset;
            write_file(argv[2], markers_wav(points));
        } else if (large) {
            // The sample offsets stay in the data chunk; only the
            // positions are past the end of the audio.
            std::vector<cue_point> points = markers_points();
            points[2].position = UINT32_C(0x80000000);
            points[3].position = UINT32_C(0xFFFFFFFF);
            write_file(argv[2], markers_wav(points));
        } else {
            write_file(argv[1], markers_wav());
            write_file(argv[2], text(listing_of(markers_points())));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_example: %s\n", e.what());
        return 1;
    }
    return 0;
}
