/* SPDX-License-Identifier: MIT */
/* A small lister of cue points through libsndfile, a peer that
 * bench/peers/run measures beside markpeek: sndfile_cues FILE
 * Prints "id: position" for each cue point libsndfile hands back
 * (SFC_GET_CUE), in its order, none when it counts none
 * (SFC_GET_CUE_COUNT). When sf_open or SFC_GET_CUE fails, it says so in
 * one line on stderr and exits 1. */
#include <sndfile.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: sndfile_cues FILE\n");
        return 1;
    }
    SF_INFO info = {0};
    SNDFILE *file = sf_open(argv[1], SFM_READ, &info);
    if (file == NULL) {
        fprintf(stderr, "sndfile_cues: %s\n", sf_strerror(NULL));
        return 1;
    }
    uint32_t count = 0;
    sf_command(file, SFC_GET_CUE_COUNT, &count, sizeof count);
    /* The variable-length form of SF_CUES: a count, then the points. */
    size_t size = sizeof(uint32_t) + (size_t)count * sizeof(SF_CUE_POINT);
    SF_CUES *cues = calloc(1, size < sizeof(SF_CUES) ? sizeof(SF_CUES) : size);
    if (cues == NULL) {
        fprintf(stderr, "sndfile_cues: out of memory\n");
        return 1;
    }
    if (count > 0 && sf_command(file, SFC_GET_CUE, cues, (int)size) != SF_TRUE) {
        fprintf(stderr, "sndfile_cues: SFC_GET_CUE failed\n");
        return 1;
    }
    for (uint32_t i = 0; i < cues->cue_count && i < count; ++i)
        printf("%ld: %lu\n", (long)cues->cue_points[i].indx,
               (unsigned long)cues->cue_points[i].position);
    free(cues);
    sf_close(file);
    return fflush(stdout) == 0 ? 0 : 1;
}
