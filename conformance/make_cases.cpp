// SPDX-License-Identifier: MIT
// Writes the conformance suite's own WAVE files and its manifest:
//   make_cases DIR
// DIR/cases/NAME.wav   each small case, written with the tests' RIFF writer
// DIR/beyond/NAME.wav  each case of a form beyond RIFF WAVE, likewise
// DIR/manifest.tsv     a line per case, these, the cases too large to keep
//                      (made/, which conformance/run makes from their
//                      lines) and the files that real writers made
//                      (writers/), with the points each holds
// The build runs it and compares what it writes with the files kept in
// conformance/ (the conformance_files test), so a kept file cannot drift
// from the writer.
#include "riff_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One case: its file below DIR, whether the file is sound, the points it
// holds in file order (as manifest text), how conformance/run makes it
// ("-" for a kept file), what it tests, and its bytes (none for a file
// this program does not write).
struct conformance_case {
    std::string file;
    const char *answer;
    std::string points;
    std::string made;
    std::string about;
    bytes content;
};

constexpr const char *sound = "sound";
constexpr const char *damaged = "damaged";
constexpr const char *no_cue = "no-cue";

// The manifest's text for points: "id:position", comma-separated; "-" for
// none.
std::string points_text(const std::vector<cue_point> &points)
{
    std::string s;
    for (const cue_point &p : points)
        s += (s.empty() ? "" : ",") + std::to_string(p.id) + ":" + std::to_string(p.position);
    return s.empty() ? "-" : s;
}

// The manifest's text for n points numbered from 1 at positions from 0: a
// range "1:0..n:n-1".
std::string numbered_text(std::uint32_t n)
{
    return "1:0.." + std::to_string(n) + ":" + std::to_string(n - 1);
}

// n points, ids 1 to n at positions 0 to n - 1.
std::vector<cue_point> numbered(std::uint32_t n)
{
    std::vector<cue_point> points;
    for (std::uint32_t i = 0; i < n; ++i)
        points.push_back({i + 1, i, i});
    return points;
}

// The format of most cases: 8000 Hz 16-bit mono PCM.
bytes fmt_chunk()
{
    return chunk("fmt ", fmt_pcm(1, 8000, 16));
}

// frames frames of silence in that format.
bytes data_chunk(std::uint32_t frames)
{
    return chunk("data", bytes(std::size_t{frames} * 2, 0));
}

// A WAVE_FORMAT_EXTENSIBLE "fmt " chunk: 48000 Hz 24-bit stereo PCM, front
// left and right.
bytes fmt_extensible()
{
    constexpr std::uint16_t channels = 2;
    constexpr std::uint32_t rate = 48000;
    constexpr std::uint16_t block_align = 6;
    // KSDATAFORMAT_SUBTYPE_PCM, 00000001-0000-0010-8000-00aa00389b71.
    const bytes pcm_guid = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    return chunk("fmt ", cat({le16(0xFFFE), le16(channels), le32(rate), le32(rate * block_align),
                              le16(block_align), le16(24), le16(22), le16(24), le32(3), pcm_guid}));
}

// A LIST "adtl" chunk of one "note" for the cue point id.
bytes notes_chunk(std::uint32_t id)
{
    return chunk("LIST", cat({fourcc("adtl"), chunk("note", cat({le32(id), text("note"), bytes(1, 0)}))}));
}

// n points after n frames of data, as conformance/run makes "points N".
bytes many_points(std::uint32_t n)
{
    return riff(cat({fmt_chunk(), data_chunk(n), chunk("cue ", cue(numbered(n)))}));
}

// A LIST "INFO" chunk naming the file and its software, as recorders write
// it.
bytes info_chunk()
{
    return chunk("LIST", cat({fourcc("INFO"), chunk("INAM", text(std::string("Silence") + '\0')),
                              chunk("ISFT", text(std::string("markpeek make_cases") + '\0'))}));
}

// The data of an 18-byte "fmt " (cbSize 0) of 8000 Hz mono, a byte a
// sample, in the format tag.
bytes fmt_bytewise(std::uint16_t tag)
{
    return cat({le16(tag), le16(1), le32(8000), le32(8000), le16(1), le16(8), le16(0)});
}

// A "fact" chunk: the file's length in samples of each channel.
bytes fact_chunk(std::uint32_t samples)
{
    return chunk("fact", le32(samples));
}

// text in a field of size bytes, zero-filled.
bytes field(const std::string &s, std::size_t size)
{
    bytes out = text(s);
    out.resize(size, 0);
    return out;
}

// A Broadcast Wave "bext" chunk of its 602-byte fixed part and no coding
// history: description, originator, its reference, date, time, time
// reference (64 bits), version 2, UMID, five loudness values, reserved.
bytes bext_chunk()
{
    return chunk("bext", cat({field("markpeek conformance case", 256), field("markpeek", 32),
                              field("make_cases", 32), text("2026-01-01"), text("00:00:00"),
                              le32(0), le32(0), le16(2), bytes(64, 0), bytes(10, 0), bytes(180, 0)}));
}

// A "smpl" chunk of one forward loop from start to end (inclusive) that
// names the cue point id, at 8000 Hz, unity note 60.
bytes smpl_chunk(std::uint32_t id, std::uint32_t start, std::uint32_t end)
{
    constexpr std::uint32_t period_ns = 125000; // 1e9 / 8000
    return chunk("smpl", cat({le32(0), le32(0), le32(period_ns), le32(60), le32(0), le32(0), le32(0),
                              le32(1), le32(0), le32(id), le32(0), le32(start), le32(end), le32(0),
                              le32(0)}));
}

// An RF64 form (EBU Tech 3306): "RF64", a form size of 0xFFFFFFFF, "WAVE",
// a ds64 chunk first with the 64-bit form size, data size and sample count
// and an empty table, "fmt " (as fmt_chunk()), frames frames of silence in
// a "data" chunk whose size field is 0xFFFFFFFF, then tail.
bytes rf64(std::uint32_t frames, const bytes &tail)
{
    const std::uint32_t data_size = frames * 2;
    const bytes rest = cat({fmt_chunk(), chunk_header("data", 0xFFFFFFFF), bytes(data_size, 0), tail});
    constexpr std::uint32_t ds64_size = 28;
    const auto form_size = static_cast<std::uint32_t>(4 + 8 + ds64_size + rest.size());
    return cat({fourcc("RF64"), le32(0xFFFFFFFF), fourcc("WAVE"), chunk_header("ds64", ds64_size),
                le32(form_size), le32(0), le32(data_size), le32(0), le32(frames), le32(0), le32(0), rest});
}

// The cases this program writes, in the manifest's order.
std::vector<conformance_case> own_cases()
{
    const bytes fmt = fmt_chunk();
    const bytes data = data_chunk(100);
    const std::vector<cue_point> two = {{1, 0, 0}, {2, 40, 40}};
    const bytes two_cue = chunk("cue ", cue(two));
    const std::string two_text = points_text(two);
    const bytes labels = labels_chunk(two, {"Start", "Go"});

    std::vector<conformance_case> cases;
    auto add = [&cases](const std::string &name, const char *answer, const std::string &points,
                        const std::string &about, const bytes &content) {
        cases.push_back({"cases/" + name + ".wav", answer, points, "-", about, content});
    };

    // Sound files: where the cue chunk stands, what lies around it, and
    // what it holds.
    add("cue-before-fmt", sound, two_text, "the cue chunk before \"fmt \"",
        riff(cat({two_cue, fmt, data})));
    add("cue-after-data", sound, two_text, "the cue chunk after \"data\"",
        riff(cat({fmt, data, two_cue})));
    add("cue-between-lists", sound, two_text,
        "the cue chunk between two LIST \"adtl\" chunks, labels before it and a note after",
        riff(cat({fmt, data, labels, two_cue, notes_chunk(2)})));
    add("info-before-adtl-after", sound, two_text,
        "an 18-byte \"fmt \", a LIST \"INFO\" chunk before the cue chunk and a LIST \"adtl\" of labels after it",
        riff(cat({chunk("fmt ", cat({fmt_pcm(1, 8000, 16), le16(0)})), data, info_chunk(), two_cue, labels})));
    add("junk-before-fmt", sound, two_text, "a \"JUNK\" chunk of 28 bytes before \"fmt \"",
        riff(cat({chunk("JUNK", bytes(28, 0)), fmt, data, two_cue})));
    add("bext-before-fmt", sound, two_text,
        "a Broadcast Wave \"bext\" chunk (its 602-byte fixed part) before \"fmt \"",
        riff(cat({bext_chunk(), fmt, data, two_cue})));
    add("smpl", sound, two_text, "a \"smpl\" chunk of one loop, frames 0 to 39, after the cue chunk",
        riff(cat({fmt, data, two_cue, smpl_chunk(1, 0, 39)})));
    add("odd-chunk-before-cue", sound, two_text,
        "a chunk of 3 bytes and its pad byte before the cue chunk",
        riff(cat({fmt, chunk("JUNK", bytes(3, 0x55)), two_cue, data})));
    add("odd-label-before-cue", sound, two_text,
        "a LIST \"adtl\" chunk whose label of odd size is padded, before the cue chunk",
        riff(cat({fmt, data, labels, two_cue})));
    add("odd-data-before-cue", sound, two_text,
        "8-bit audio: a data chunk of 101 bytes and its pad byte before the cue chunk",
        riff(cat({chunk("fmt ", fmt_pcm(1, 8000, 8)), chunk("data", bytes(101, 0x80)), two_cue})));
    add("extensible", sound, two_text,
        "WAVE_FORMAT_EXTENSIBLE, 24-bit stereo, the cue chunk before \"data\"",
        riff(cat({fmt_extensible(), two_cue, chunk("data", bytes(600, 0))})));
    add("extensible-fmt-16", sound, two_text,
        "WAVE_FORMAT_EXTENSIBLE (0xFFFE) in a \"fmt \" of only 16 bytes, 16-bit mono",
        riff(cat({chunk("fmt ", cat({le16(0xFFFE), le16(1), le32(8000), le32(16000), le16(2), le16(16)})),
                  data, two_cue})));
    add("three-channels-fact", sound, two_text, "3-channel 16-bit PCM with a \"fact\" chunk",
        riff(cat({chunk("fmt ", fmt_pcm(3, 8000, 16)), fact_chunk(100), chunk("data", bytes(600, 0)),
                  two_cue})));
    // Silence is 0xD5 in A-law and 0xFF in mu-law.
    add("alaw", sound, two_text, "A-law (format 6), 8-bit, an 18-byte \"fmt \" and \"fact\"",
        riff(cat({chunk("fmt ", fmt_bytewise(6)), fact_chunk(100), chunk("data", bytes(100, 0xD5)),
                  two_cue})));
    add("mulaw", sound, two_text, "mu-law (format 7), 8-bit, an 18-byte \"fmt \" and \"fact\"",
        riff(cat({chunk("fmt ", fmt_bytewise(7)), fact_chunk(100), chunk("data", bytes(100, 0xFF)),
                  two_cue})));
    // IMA ADPCM, mono: a block of 256 bytes is a 4-byte header and 505
    // samples; zeros are silence.
    constexpr std::uint16_t ima_block = 256;
    constexpr std::uint16_t ima_samples = 505;
    add("ima-adpcm", sound, two_text,
        "IMA ADPCM (format 0x11), a 20-byte \"fmt \" (cbSize 2, 505 samples a block), \"fact\", 2 blocks",
        riff(cat({chunk("fmt ", cat({le16(0x11), le16(1), le32(8000), le32(8000 * ima_block / ima_samples),
                                     le16(ima_block), le16(4), le16(2), le16(ima_samples)})),
                  fact_chunk(2 * ima_samples), chunk("data", bytes(2 * ima_block, 0)), two_cue})));
    add("no-points", sound, "-", "a cue chunk of 0 points",
        riff(cat({fmt, chunk("cue ", cue({})), data})));
    add("no-cue-chunk", no_cue, "-", "no cue chunk: \"fmt \", \"data\" and a LIST \"INFO\" chunk",
        riff(cat({fmt, data, info_chunk()})));
    add("one-point", sound, "1:0", "one point: the 84-byte layout of fmt, cue and data",
        worked_layout());
    add("points-2501", sound, numbered_text(2501),
        "2,501 points, ids 1 to 2501 at positions 0 to 2500, after the data",
        many_points(2501));
    const std::vector<cue_point> equal = {{7, 0, 0}, {7, 20, 20}, {3, 40, 40}, {7, 60, 60}};
    add("equal-ids", sound, points_text(equal), "three of the four points share the id 7",
        riff(cat({fmt, data, chunk("cue ", cue(equal))})));
    const std::vector<cue_point> top = {{0x80000000, 0, 0}, {0xFFFFFFFF, 0x80000000, 0},
                                        {2, 0xFFFFFFFF, 0}};
    add("top-bit", sound, points_text(top), "ids and positions of 2^31 and more",
        riff(cat({fmt, data, chunk("cue ", cue(top))})));
    const std::vector<cue_point> offset = {{1, 0, 2000}, {2, 4000, 6000}};
    add("offset-differs", sound, points_text(offset),
        "each point's sample offset 2000 more than its position, in 8000 frames",
        riff(cat({fmt, data_chunk(8000), chunk("cue ", cue(offset))})));
    add("count-smaller", sound, "1:0",
        "a count of 1 in a cue chunk of 52 bytes, room for 2: the record after the counted one is no point",
        riff(cat({fmt, chunk("cue ", cue_counted(1, two)), data})));
    const bytes trailing = chunk("cue ", cue({{9, 9, 9}}));
    add("form-size-smaller", sound, two_text,
        "the form ends before the file does: a cue chunk after the form's end is not in it",
        cat({riff(cat({fmt, two_cue, data})), trailing}));

    // Damaged files, with the points they really hold.
    const bytes body = cat({fmt, two_cue, data});
    add("form-size-larger", damaged, two_text, "the form size says 100 bytes more than the file holds",
        cat({riff_header(static_cast<std::uint32_t>(4 + body.size() + 100)), body}));
    add("form-size-max", damaged, two_text, "a form size of 0xFFFFFFFF",
        cat({riff_header(0xFFFFFFFF), fmt, two_cue, data}));
    add("chunk-past-form", damaged, two_text,
        "the data chunk after the cue chunk declares 1000 bytes where the form and file hold 200",
        riff(cat({fmt, two_cue, chunk_header("data", 1000), bytes(200, 0)})));
    add("size-wraps-32-bits", damaged, two_text,
        "a last chunk of size 0xFFFFFFF8, which wraps a 32-bit sum",
        riff(cat({fmt, two_cue, data, chunk_header("LIST", 0xFFFFFFF8)})));
    add("stray-bytes-in-form", damaged, two_text,
        "3 bytes after the last chunk, too few for a chunk header, inside the form",
        riff(cat({fmt, data, two_cue, bytes(3, 0)})));
    add("count-larger", damaged, two_text,
        "a count of 3 in a cue chunk that holds 2 points, a LIST chunk after it",
        riff(cat({fmt, data, chunk("cue ", cue_counted(3, two)), labels})));
    add("count-top-bit", damaged, "1:0", "a count of 0x80000001 in a cue chunk that holds 1 point",
        riff(cat({fmt, chunk("cue ", cue_counted(0x80000001, {{1, 0, 0}})), data})));
    const std::vector<cue_point> three = {{1, 0, 0}, {2, 40, 40}, {3, 80, 80}};
    bytes cut = riff(cat({fmt, data, chunk("cue ", cue(three))}));
    cut.resize(cut.size() - 14);
    add("cue-truncated", damaged, two_text,
        "the file ends 10 bytes into the third of 3 points, the form size as written",
        cut);
    bytes past = cut;
    const auto past_size = static_cast<std::uint32_t>(past.size() - 8);
    const bytes past_header = riff_header(past_size);
    std::copy(past_header.begin(), past_header.end(), past.begin());
    add("cue-past-form", damaged, two_text,
        "the form size fits the file, but the cue chunk of 3 points ends 14 bytes past it",
        past);
    add("two-cue-chunks", damaged, two_text, "two cue chunks of one point each, before and after the data",
        riff(cat({fmt, chunk("cue ", cue({two[0]})), data, chunk("cue ", cue({two[1]}))})));
    add("no-fmt", damaged, two_text, "a cue chunk and data but no \"fmt \" chunk",
        riff(cat({two_cue, data})));
    add("no-data", damaged, two_text, "\"fmt \" and a cue chunk but no data chunk",
        riff(cat({fmt, two_cue})));
    add("cue-too-short", damaged, "-", "a cue chunk of 2 bytes, too short for its count",
        riff(cat({fmt, chunk("cue ", bytes(2, 0)), data})));
    add("empty-cue-at-end", damaged, "-", "a cue chunk of 0 bytes that ends the file",
        riff(cat({fmt, data, chunk_header("cue ", 0)})));
    add("header-only", damaged, "-", "a form of type WAVE with no chunks", riff_header(4));
    bytes form = worked_layout();
    const bytes aiff = fourcc("FORM");
    std::copy(aiff.begin(), aiff.end(), form.begin());
    add("not-riff", damaged, "-", "the 84-byte layout under \"FORM\" in place of \"RIFF\"", form);
    add("not-wave", damaged, "-", "a RIFF form of type \"AVI \"",
        riff(chunk("avih", bytes(4, 0)), "AVI "));
    add("empty", damaged, "-", "an empty file", {});

    // Too large to keep: conformance/run makes these from their lines, and
    // the test conformance_held reads the points they hold.
    auto made = [&cases](const std::string &name, const std::string &points, const std::string &recipe,
                         const std::string &about) {
        cases.push_back({"made/" + name + ".wav", sound, points, recipe, about, {}});
    };
    made("points-10000", numbered_text(10000), "points 10000",
         "10,000 points, ids 1 to 10000 at positions 0 to 9999, after the data");
    made("points-700000", numbered_text(700000), "points 700000",
         "700,000 points, ids 1 to 700000 at positions 0 to 699999, after the data");
    made("empty-chunks-10000", "1:0", "empty-chunks 10000",
         "10,000 empty chunks between the cue chunk and the data");
    return cases;
}

// The cases beyond RIFF WAVE, in beyond/: forms that extend it.
std::vector<conformance_case> beyond_cases()
{
    const std::vector<cue_point> two = {{1, 0, 0}, {2, 40, 40}};
    return {
        {"beyond/rf64.wav", sound, points_text(two), "-",
         "RF64 (EBU Tech 3306): ds64 first, \"data\" of size 0xFFFFFFFF, then a cue chunk of 2 points",
         rf64(100, chunk("cue ", cue(two)))},
    };
}

// The files of writers/, which real writers made (writers/make.sh), and
// what each was given.
std::vector<conformance_case> writer_cases()
{
    const std::string markers = "1:0,2:2756,3:5512,4:8268";
    const std::string wavex = "10:0,30:3999,20:2000,2147483648:1";
    auto kept = [](const std::string &name, const std::string &points, const std::string &about) {
        return conformance_case{"writers/" + name + ".wav", sound, points, "-", about, {}};
    };
    return {
        kept("libsndfile-three", "1:0,2:1600,3:3200", "libsndfile: 3 points"),
        kept("libsndfile-2500", numbered_text(2500), "libsndfile: 2,500 points"),
        kept("libsndfile-wavex-24", wavex,
             "libsndfile: WAVE_FORMAT_EXTENSIBLE 24-bit, the cue chunk before the data"),
        kept("wavefile-labelled", "1:1000,2:2000,3:3000", "wavefile (npm): 3 labelled points"),
        kept("wavefile-chosen-ids", "7:0,42:4000,4294967295:2147483648",
             "wavefile (npm): chosen ids, one id and one position of 2^31 and more"),
        // Audio::Wav numbers the points in the order they were added.
        kept("audiowav-labelled", "1:3000,2:0,3:1500,4:3999",
             "Audio::Wav: 4 labelled points, not in position order"),
        kept("audiowav-10000", numbered_text(10000), "Audio::Wav: 10,000 points"),
        kept("gstreamer-markers", markers, "GStreamer's wavenc: the example's 4 points"),
        kept("gstreamer-float", markers, "GStreamer's wavenc: 32-bit float, 4 points"),
        // wavenc writes each position in frames at its own rate: the
        // example's 22050 Hz positions double at 44100 Hz.
        kept("gstreamer-44100", "1:0,2:5512,3:11024,4:16536",
             "GStreamer's wavenc: resampled to 44100 Hz, positions in its frames"),
        // wavparse names each point by its id in eight hex digits, and wavenc
        // reads that name back as a C integer literal, where a leading 0
        // means octal: "00000007" stays 7, "0000002a" (42) stops at the "a"
        // and gives 2, "ffffffff" has no digit and gives 0. Only ids 0 to 7
        // come through unchanged; an id whose name reads back as one already
        // taken (8 and 9 both read as 0) is replaced by a random one.
        kept("gstreamer-chosen-ids", "7:0,2:4000,0:2147483648",
             "GStreamer's wavenc: the ids it made of wavefile's chosen ones"),
        // flac and wavpack give back the very bytes they were given.
        kept("flac-markers", markers, "flac: the example through FLAC and back"),
        kept("flac-wavex-24", wavex, "flac: libsndfile's WAVE_FORMAT_EXTENSIBLE file through FLAC and back"),
        kept("wavpack-markers", markers, "wavpack: the example through WavPack and back"),
        kept("wavpack-wavex-24", wavex,
             "wavpack: libsndfile's WAVE_FORMAT_EXTENSIBLE file through WavPack and back"),
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cases DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    try {
        std::filesystem::create_directories(dir + "/cases");
        std::filesystem::create_directories(dir + "/beyond");
        std::string manifest =
            "# The conformance cases, a line each, tab-separated: the file, below this\n"
            "# folder; sound, damaged or no-cue; the points it holds, in file order\n"
            "# (see README.md); how conformance/run makes it, or - for a file kept\n"
            "# here; what it tests. Written by make_cases.\n";
        std::vector<conformance_case> cases = own_cases();
        for (const std::vector<conformance_case> &more : {writer_cases(), beyond_cases()})
            cases.insert(cases.end(), more.begin(), more.end());
        for (const conformance_case &c : cases) {
            manifest += c.file + "\t" + c.answer + "\t" + c.points + "\t" + c.made + "\t" + c.about + "\n";
            if (c.file.rfind("cases/", 0) == 0 || c.file.rfind("beyond/", 0) == 0)
                write_file(dir + "/" + c.file, c.content);
        }
        write_file(dir + "/manifest.tsv", text(manifest));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_cases: %s\n", e.what());
        return 1;
    }
    return 0;
}
