// SPDX-License-Identifier: MIT
// Writes the benchmark's inputs into DIR: make_inputs DIR
//   worked.wav       the 84-byte layout with one cue point
//   points-1m.wav    one million cue points after a short data chunk
//   sparse-2g.wav    2^31 - 2 bytes, a sparse data chunk, the cue chunk last
//   chunks-100k.wav  100,000 small LIST chunks before the cue chunk
//   chunks-2g.wav    2^31 - 4 bytes, nearly all of them 268,435,445 empty
//                    8-byte chunks (sparse zeros), the cue chunk last: the
//                    longest walk a file markpeek reads can ask for, which
//                    takes minutes, so bench/run leaves it out
// and, for the comparison with other readers (bench/peers/run):
//   ten-seconds.wav  10 s of 44.1 kHz 16-bit stereo, 4 cue points after the data
//   points-10k.wav   10,000 cue points after the data
//   count-larger.wav a count of 3 in a cue chunk holding 2, a LIST chunk after it
//   NAME.points      for each of these, the sparse file and the shipped
//                    example (markers.points), the "id: position" lines of
//                    every cue point written into it
#include "riff_writer.hpp"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

void write_points(const std::string &path, const std::vector<cue_point> &points)
{
    std::string lines;
    for (const cue_point &p : points)
        lines += std::to_string(p.id) + ": " + std::to_string(p.position) + "\n";
    write_file(path, text(lines));
}

// A label for each cue point: "marker ID".
bytes labels(const std::vector<cue_point> &points)
{
    std::vector<std::string> names;
    for (const cue_point &p : points)
        names.push_back("marker " + std::to_string(p.id));
    return labels_chunk(points, names);
}

} // namespace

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
        const std::vector<cue_point> sparse_points = {{1, 0, 0}, {2, 48000, 48000}};
        write_sparse_file(dir + "/sparse-2g.wav", total, sparse_wav(total, cue(sparse_points)));
        write_points(dir + "/sparse-2g.points", sparse_points);

        bytes body = fmt;
        const bytes small = chunk("LIST", cat({fourcc("INFO"), chunk("ICMT", text("x"))}));
        for (int i = 0; i < 100000; ++i)
            append(body, small);
        append(body, chunk("cue ", cue({{1, 0, 0}})));
        append(body, chunk("data", bytes(4, 0)));
        write_file(dir + "/chunks-100k.wav", riff(body));

        // Eight zero bytes are the header of an empty chunk whose identifier
        // is 0, which the walk steps over; the size is the largest below 2^31
        // that the empty chunks tile.
        constexpr std::int64_t walk_total = (std::int64_t{1} << 31) - 4;
        const bytes walk_head = riff_header(static_cast<std::uint32_t>(walk_total - 8));
        const bytes walk_front = cat({walk_head, fmt, chunk("data", bytes(4, 0))});
        const bytes walk_cue = chunk("cue ", cue({{1, 0, 0}}));
        const std::int64_t empty_bytes = walk_total - static_cast<std::int64_t>(walk_front.size()) -
                                         static_cast<std::int64_t>(walk_cue.size());
        if (empty_bytes % 8 != 0)
            throw std::runtime_error("chunks-2g.wav: the empty chunks do not tile");
        write_sparse_file(dir + "/chunks-2g.wav", walk_total,
                          {{0, walk_front}, {walk_total - static_cast<std::int64_t>(walk_cue.size()), walk_cue}});

        write_points(dir + "/markers.points", markers_points());

        // 4 bytes a frame; a cue point every 2.5 s.
        constexpr std::uint32_t rate = 44100;
        constexpr std::uint32_t seconds = 10;
        const std::vector<cue_point> ten_points = {
            {1, 0, 0}, {2, 110250, 110250}, {3, 220500, 220500}, {4, 330750, 330750}};
        write_file(dir + "/ten-seconds.wav",
                   riff(cat({chunk("fmt ", fmt_pcm(2, rate, 16)),
                             chunk("data", bytes(std::size_t{rate} * seconds * 4, 0)),
                             chunk("cue ", cue(ten_points)), labels(ten_points)})));
        write_points(dir + "/ten-seconds.points", ten_points);

        // Every point inside the data: 10,000 of them, 48 frames apart.
        std::vector<cue_point> many;
        for (std::uint32_t i = 0; i < 10000; ++i)
            many.push_back({i + 1, i * 48, i * 48});
        write_file(dir + "/points-10k.wav",
                   riff(cat({fmt, chunk("data", bytes(10000 * 48 * 2, 0)),
                             chunk("cue ", cue(many))})));
        write_points(dir + "/points-10k.points", many);

        // The count says 3 but the chunk holds 2; a reader that trusts the
        // count takes the first 24 bytes of the LIST chunk as a third point.
        const std::vector<cue_point> held = {{1, 0, 0}, {2, 24000, 24000}};
        write_file(dir + "/count-larger.wav",
                   riff(cat({fmt, chunk("data", bytes(48000 * 2, 0)),
                             chunk("cue ", cue_counted(3, held)), labels(held)})));
        write_points(dir + "/count-larger.points", held);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_inputs: %s\n", e.what());
        return 1;
    }
    return 0;
}
