/* SPDX-License-Identifier: MIT */
/* The other design bench/run measures markpeek against: a lister that reads
   the whole file with one fread into one buffer, walks its chunks to the
   first cue chunk and prints the cue points held in it with markpeek's own
   printf("%d: %ld\n"), so that on a sound file its output is markpeek's:
     whole_file FILE
   It checks only what it needs not to read past its buffer: status 1 after
   a message for a file it cannot read, one with no cue chunk, or a chunk
   that runs past the file. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The RIFF header (identifier, size, form type), then chunks of an 8-byte
   header (identifier, size) and data padded to an even length; a cue chunk
   holds a 4-byte count and 24-byte cue points, the identifier first and
   the position 4 bytes after it. */
static const size_t riff_header_size = 12;
static const size_t chunk_header_size = 8;
static const size_t cue_count_size = 4;
static const size_t cue_point_size = 24;
static const size_t cue_position_offset = 4;

static uint32_t le32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static int fail(const char *path, const char *what)
{
    fprintf(stderr, "whole_file: %s: %s\n", path, what);
    return 1;
}

int main(int argc, char *argv[])
{
    if (argc != 2) {
        fputs("usage: whole_file FILE\n", stderr);
        return 2;
    }
    FILE *in = fopen(argv[1], "rb");
    if (in == NULL || fseek(in, 0, SEEK_END) != 0)
        return fail(argv[1], "cannot open it");
    long end = ftell(in);
    if (end < 0 || fseek(in, 0, SEEK_SET) != 0)
        return fail(argv[1], "cannot tell its size");
    size_t size = (size_t)end;
    unsigned char *file = malloc(size > 0 ? size : 1);
    if (file == NULL)
        return fail(argv[1], "no memory for the whole file");
    if (fread(file, 1, size, in) != size)
        return fail(argv[1], "cannot read it whole");
    fclose(in);

    size_t at = riff_header_size;
    for (;;) {
        if (at > size || size - at < chunk_header_size)
            return fail(argv[1], "no cue chunk");
        size_t data = le32(file + at + 4);
        if (data > size - at - chunk_header_size)
            return fail(argv[1], "a chunk runs past the file");
        if (memcmp(file + at, "cue ", 4) == 0)
            break;
        at += chunk_header_size + data + (data & 1);
    }
    const unsigned char *cue = file + at + chunk_header_size;
    size_t cue_size = le32(file + at + 4);
    if (cue_size < cue_count_size)
        return fail(argv[1], "cue chunk too short");
    size_t count = le32(cue);
    size_t held = (cue_size - cue_count_size) / cue_point_size;
    if (count > held)
        count = held;
    for (size_t i = 0; i < count; i++) {
        const unsigned char *point = cue + cue_count_size + i * cue_point_size;
        int32_t id = (int32_t)le32(point);
        int32_t position = (int32_t)le32(point + cue_position_offset);
        if (printf("%d: %ld\n", (int)id, (long)position) < 0)
            return fail("standard output", "cannot write");
    }
    if (fflush(stdout) != 0)
        return fail("standard output", "cannot write");
    free(file);
    return 0;
}
