// SPDX-License-Identifier: MIT
// Writes the shipped example WAVE file and the listing markpeek gives for it:
//   make_example examples/markers.wav examples/markers.txt
#include "riff_writer.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_example out.wav out.txt\n");
        return 1;
    }
    try {
        write_file(argv[1], markers_wav());
        write_file(argv[2], text(listing_of(markers_points())));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_example: %s\n", e.what());
        return 1;
    }
    return 0;
}
