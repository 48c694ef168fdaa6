// SPDX-License-Identifier: MIT
// Writes the shipped example WAVE file: make_example examples/markers.wav
#include "riff_writer.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example out.wav\n");
        return 1;
    }
    try {
        write_file(argv[1], markers_wav());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_example: %s\n", e.what());
        return 1;
    }
    return 0;
}
