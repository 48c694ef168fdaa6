/* SPDX-License-Identifier: MIT */
/* A lister of cue points through libsndfile, a peer that bench/peers/run
 * measures beside markpeek: sndfile_cues FILE
 * Prints "id: position" for each cue point libsndfile hands back
 * (SFC_GET_CUE), in its order. It fails (one line on stderr, status 1)
 * wherever libsndfile itself reports a failure, as its documentation
 * defines one: sf_open returns no handle, or SFC_GET_CUE_COUNT or
 * SFC_GET_CUE returns SF_FALSE, which that documentation defines as "the
 * file header" holding no "cue marker information". libsndfile answers
 * SF_FALSE for a file without a cue chunk too, so that answer is a
 * failure here, as markpeek's "RIFF does not have a cue chunk" is. */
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
        fprintf(stderr, "sndfile_cues: sf_open: %s\n", sf_strerror(NULL));
        return 1;
    }
    uint32_t count = 0;
    if (sf_command(file, SFC_GET_CUE_COUNT, &count, sizeof count) != SF_TRUE) {
        fprintf(stderr, "sndfile_cues: SFC_GET_CUE_COUNT: SF_FALSE, no cue marker information\n");
        return 1;
    }
    /* The variable-length form of SF_CUES: a count, then the points. */
    size_t size = sizeof(uint32_t) + (size_t)count * sizeof(SF_CUE_POINT);
    SF_CUES *cues = calloc(1, size < sizeof(SF_CUES) ? sizeof(SF_CUES) : size);
    if (cues == NULL) {
        fprintf(stderr, "sndfile_cues: out of memory\n");
        return 1;
    }
    if (count > 0 && sf_command(file, SFC_GET_CUE, cues, (int)size) != SF_TRUE) {
        fprintf(stderr, "sndfile_cues: SFC_GET_CUE: SF_FALSE, no cue marker information\n");
        return 1;
    }
    for (uint32_t i = 0; i < cues->cue_count && i < count; ++i)
        printf("%ld: %lu\n", (long)cues->cue_points[i].indx,
               (unsigned long)cues->cue_points[i].position);
    free(cues);
    sf_close(file);
    return fflush(stdout) == 0 ? 0 : 1;
}
