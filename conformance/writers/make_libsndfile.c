/* SPDX-License-Identifier: MIT */
/* Writes WAVE files with cue points through libsndfile, as fixtures that an
 * independent writer made: make_libsndfile DIR
 * libsndfile puts the cue chunk before the data chunk, in plain WAVE and in
 * WAVE_FORMAT_EXTENSIBLE files alike. */
#include <math.h>
#include <sndfile.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define RATE 8000
#define FRAMES (RATE / 2)
#define PI 3.14159265358979323846

typedef SF_CUES_VAR(2500) many_cues;

/* cues points to an SF_CUES_VAR structure whose count is already set;
 * format is an SF_FORMAT_* container and sample encoding. */
static int write_wav(const char *dir, const char *name, int format, void *cues,
                     size_t cues_size)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    SF_INFO info = {0};
    info.samplerate = RATE;
    info.channels = 1;
    info.format = format;
    SNDFILE *f = sf_open(path, SFM_WRITE, &info);
    if (f == NULL) {
        fprintf(stderr, "%s: %s\n", path, sf_strerror(NULL));
        return 1;
    }
    if (sf_command(f, SFC_SET_CUE, cues, (int)cues_size) != SF_TRUE) {
        fprintf(stderr, "%s: SFC_SET_CUE failed: %s\n", path, sf_strerror(f));
        return 1;
    }
    short samples[FRAMES];
    for (int n = 0; n < FRAMES; ++n)
        samples[n] = (short)lround(3277 * sin(2 * PI * 440 * n / RATE));
    if (sf_write_short(f, samples, FRAMES) != FRAMES) {
        fprintf(stderr, "%s: %s\n", path, sf_strerror(f));
        return 1;
    }
    return sf_close(f) != 0;
}

static void set_point(SF_CUE_POINT *p, int32_t id, uint32_t position, const char *name)
{
    p->indx = id;
    p->position = position;
    p->fcc_chunk = 0x61746164; /* "data" as libsndfile stores it */
    p->chunk_start = 0;
    p->block_start = 0;
    p->sample_offset = position;
    snprintf(p->name, sizeof p->name, "%s", name);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_libsndfile DIR\n");
        return 1;
    }
    SF_CUES three;
    three.cue_count = 3;
    set_point(&three.cue_points[0], 1, 0, "start");
    set_point(&three.cue_points[1], 2, 1600, "verse");
    set_point(&three.cue_points[2], 3, 3200, "chorus");
    if (write_wav(argv[1], "libsndfile-three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, &three,
                  sizeof three))
        return 1;

    /* WAVE_FORMAT_EXTENSIBLE, 24-bit: a 40-byte "fmt " chunk and 3-byte
     * samples; ids chosen out of order, and one with its top bit set. */
    SF_CUES ext;
    ext.cue_count = 4;
    set_point(&ext.cue_points[0], 10, 0, "start");
    set_point(&ext.cue_points[1], 30, 3999, "last");
    set_point(&ext.cue_points[2], 20, 2000, "middle");
    set_point(&ext.cue_points[3], INT32_MIN, 1, "top bit");
    if (write_wav(argv[1], "libsndfile-wavex-24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, &ext,
                  sizeof ext))
        return 1;

    /* The most cue points libsndfile reads back. */
    many_cues *many = calloc(1, sizeof *many);
    if (many == NULL)
        return 1;
    many->cue_count = 2500;
    for (uint32_t i = 0; i < 2500; ++i)
        set_point(&many->cue_points[i], (int32_t)(i + 1), i, "");
    if (write_wav(argv[1], "libsndfile-2500.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, many,
                  sizeof *many))
        return 1;
    free(many);
    return 0;
}
