// SPDX-License-Identifier: MIT
// The RIFF/WAVE writer of riff_writer.hpp: each field encoded with shifts of
// its own, and whole files written and read back. It serves the tests, the
// fuzz corpus writer, the example's generator and the benchmark's inputs.
#include "riff_writer.hpp"

#include <cstdio>
#include <stdexcept>

// Builds RIFF bytes from the bottom up: small encoders make single fields, cat and append join
// them, and the chunk and form functions put a measured size in front of finished data. The
// fixtures further down compose these in file order, so the order of the arguments is the layout
// on disk. No function keeps state between calls.
bytes le16(std::uint16_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
}

bytes le32(std::uint32_t value)
{
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

bytes fourcc(const char *code)
{
    std::string s(code);
    // The count includes trailing spaces, so "cue" without its space is refused instead of
    // shifting every later field by one byte.
    if (s.size() != 4)
        throw std::invalid_argument("a four-character code needs four characters");
    return text(s);
}

bytes text(const std::string &s)
{
    return bytes(s.begin(), s.end());
}

void append(bytes &out, const bytes &part)
{
    out.insert(out.end(), part.begin(), part.end());
}

bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes &part : parts)
        append(out, part);
    return out;
}

bytes chunk_header(const char *id, std::uint32_t size)
{
    return cat({fourcc(id), le32(size)});
}

bytes chunk(const char *id, const bytes &data)
{
    // The size field counts the data alone: 5 bytes of data declare 5, though the chunk takes 8 +
    // 5 + 1 = 14 bytes with its pad.
    bytes out = cat({chunk_header(id, static_cast<std::uint32_t>(data.size())), data});
    if (data.size() % 2 != 0)
        out.push_back(0);
    return out;
}

bytes riff_header(std::uint32_t form_size, const char *type)
{
    return cat({fourcc("RIFF"), le32(form_size), fourcc(type)});
}

bytes riff(const bytes &body, const char *type)
{
    // The form size leaves out "RIFF" and the size field but counts the type, hence the 4: a body
    // of 72 bytes declares 76 in a file of 84.
    return cat({riff_header(static_cast<std::uint32_t>(4 + body.size()), type), body});
}

bytes fmt_pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    // Bytes in one frame over all channels: mono at 16 bits gives 2, and at 8000 Hz the byte rate
    // is then 16000.
    const auto block_align = static_cast<std::uint16_t>(channels * (bits / 8));
    return cat({le16(1), le16(channels), le32(rate), le32(rate * block_align),
                le16(block_align), le16(bits)});
}

bytes cue_counted(std::uint32_t count, const std::vector<cue_point> &points)
{
    bytes out = le32(count);
    for (const cue_point &p : points) {
        // Each point takes 24 bytes. The two zeros are its chunk start and block start.
        append(out, cat({le32(p.id), le32(p.position), fourcc("data"), le32(0), le32(0),
                         le32(p.sample_offset)}));
    }
    return out;
}

bytes cue(const std::vector<cue_point> &points)
{
    return cue_counted(static_cast<std::uint32_t>(points.size()), points);
}

bytes worked_layout()
{
    return riff(cat({chunk("fmt ", fmt_pcm(1, 8000, 16)), chunk("cue ", cue({{1, 0, 0}})),
                     chunk("data", bytes(4, 0))}));
}

bytes labels_chunk(const std::vector<cue_point> &points, const std::vector<std::string> &labels)
{
    bytes adtl = fourcc("adtl");
    for (std::size_t i = 0; i < points.size(); ++i) {
        // at() throws when there are fewer labels than points; surplus labels are ignored.
        bytes name = text(labels.at(i));
        // The zero counts as data: "Chorus" gives 4 + 7 = 11 bytes, which chunk then pads.
        name.push_back(0);
        append(adtl, chunk("labl", cat({le32(points[i].id), name})));
    }
    return chunk("LIST", adtl);
}

std::vector<cue_point> markers_points()
{
    // An eighth of a second at 22050 Hz is 2756.25 frames; its multiples 5512.5 and 8268.75 are
    // cut to whole frames as well.
    return {{1, 0, 0}, {2, 2756, 2756}, {3, 5512, 5512}, {4, 8268, 8268}};
}

std::string listing_of(const std::vector<cue_point> &points)
{
    std::string lines;
    for (const cue_point &p : points) {
        lines += std::to_string(static_cast<std::int32_t>(p.id)) + ": " +
                 std::to_string(static_cast<std::int32_t>(p.position)) + "\n";
    }
    return lines;
}

namespace {

// sin(2 pi k / period) for k < period, by its Taylor series on a quarter
// turn: only additions and products, so that the fixtures need nothing of
// the C library's mathematics, whose code some emulators cannot run.
double sine_of_turns(std::uint32_t k, std::uint32_t period)
{
    constexpr double pi = 3.14159265358979323846;
    double turns = static_cast<double>(k) / period;
    double sign = 1;
    // The second half turn mirrors the first with its sign changed, and the second quarter mirrors
    // the first: 0.9 turns becomes -1 times the sine of 0.4, then of 0.1.
    if (turns >= 0.5) {
        sign = -1;
        turns -= 0.5;
    }
    if (turns > 0.25)
        turns = 0.5 - turns;
    const double x = 2 * pi * turns;
    double term = x;
    double sum = x;
    for (int i = 1; i <= 12; ++i) {
        // Each step turns one term into the next: x becomes -x^3/6, then x^5/120. With x at most
        // pi/2, the twelfth is far below what a double can resolve.
        term *= -x * x / ((2 * i) * (2 * i + 1));
        sum += term;
    }
    return sign * sum;
}

// v rounded to the nearest integer, halves away from zero.
std::int16_t rounded(double v)
{
    // The cast cuts toward zero, so a negative value is rounded by its magnitude: -2.5 becomes
    // 3.0, then -3.
    return static_cast<std::int16_t>(v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5));
}

} // namespace

bytes markers_wav(const std::vector<cue_point> &points)
{
    constexpr std::uint32_t rate = 22050;
    constexpr std::uint32_t frames = rate / 2;
    constexpr std::uint32_t pitch = 440;
    constexpr double amplitude = 3277; // about -20 dBFS

    bytes samples;
    for (std::uint32_t n = 0; n < frames; ++n) {
        // Whole turns are dropped in integers, which keeps k below the period; the largest
        // product, 440 * 11024, fits 32 bits.
        auto v = rounded(amplitude * sine_of_turns(pitch * n % rate, rate));
        append(samples, le16(static_cast<std::uint16_t>(v)));
    }

    return riff(cat({chunk("fmt ", fmt_pcm(1, rate, 16)), chunk("data", samples),
                     chunk("cue ", cue(points)),
                     labels_chunk(points, {"Start", "Verse", "Chorus", "Outro"})}));
}

void write_file(const std::string &path, const bytes &content)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        throw std::runtime_error("cannot create " + path);
    bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // fclose stands first so that the file is closed even after a failed write; it also reports
    // errors in flushing buffered bytes.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

std::string read_text(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw std::runtime_error("cannot open " + path);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

std::vector<placed_bytes> sparse_wav(std::int64_t total_size, const bytes &cue_data)
{
    const bytes cue_chunk = chunk("cue ", cue_data);
    const std::int64_t cue_at = total_size - static_cast<std::int64_t>(cue_chunk.size());
    const bytes head = cat({riff_header(static_cast<std::uint32_t>(total_size - 8)),
                            chunk("fmt ", fmt_pcm(1, 48000, 16))});
    // What remains between the data header and the cue chunk. No pad byte is placed there, so
    // total_size must be even.
    const auto data_size = static_cast<std::uint32_t>(cue_at - static_cast<std::int64_t>(head.size()) - 8);
    return {{0, cat({head, chunk_header("data", data_size)})}, {cue_at, cue_chunk}};
}
