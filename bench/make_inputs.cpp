// SPDX-License-Identifier: MIT
// Writes the benchmark's inputs into DIR: make_inputs DIR
//   worked.wav       the 84-byte layout with one cue point
//   points-1m.wav    one million cue points after a short data chunk
//   sparse-2g.wav    2^31 - 2 bytes, a sparse data chunk, the cue chunk last
//   chunks-100k.wav  100,000 small LIST chunks before the cue chunk
#include "riff_writer.hpp"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_inputs DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const bytes fmt = chunk("fmt ", fmt_pcm(1, 48000, 16));
    try {
        write_file(dir + "/worked.wav", worked_layout());

        std::vector<cue_point> points;
        for (std::uint32_t i = 0; i < 1000000; ++i)
            points.push_back({i + 1, i * 48, i * 48});
        write_file(dir + "/points-1m.wav",
                   riff(cat({fmt, chunk("data", bytes(4800, 0)), chunk("cue ", cue(points))})));

        constexpr std::int64_t total = (std::int64_t{1} << 31) - 2;
        write_sparse_file(dir + "/sparse-2g.wav", total,
                          sparse_wav(total, cue({{1, 0, 0}, {2, 48000, 48000}})));

        bytes body = fmt;
        const bytes small = chunk("LIST", cat({fourcc("INFO"), chunk("ICMT", text("x"))}));
        for (int i = 0; i < 100000; ++i)
            append(body, small);
        append(body, chunk("cue ", cue({{1, 0, 0}})));
        append(body, chunk("data", bytes(4, 0)));
        write_file(dir + "/chunks-100k.wav", riff(body));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_inputs: %s\n", e.what());
        return 1;
    }
    return 0;
}
