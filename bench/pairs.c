/* SPDX-License-Identifier: MIT */
/* The benchmarks' timer (bench/run, bench/peers/run): runs two commands in
   turn, one run of the first, then one of the second, and so on, so that
   whatever the machine does meanwhile falls on both alike and each pair's
   ratio holds still:
     pairs [--any-status] PAIRS WARMUP COMMAND_A... -- COMMAND_B...
   A command's first word is looked up in PATH when it has no slash. Each
   run has its standard input and output on /dev/null. After WARMUP untimed
   pairs it prints, for each of PAIRS pairs, one line: the wall time of A's
   run and of B's, in nanoseconds. A command that cannot start or ends with
   a status other than 0 stops it with status 1; with --any-status, any
   exit status counts as a run, and only one that cannot start or is killed
   by a signal stops it. */
#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static const int64_t nanoseconds_per_second = 1000000000;

/* The monotonic clock's reading, in nanoseconds. */
static int64_t now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * nanoseconds_per_second + t.tv_nsec;
}

/* Runs ARGV (a null-terminated list) to its end with its standard input
   and output on /dev/null, and stores its wall time in *ELAPSED. Returns
   0, or -1 after a message when it could not start, did not exit, or
   exited with a status other than 0 and ANY_STATUS is 0. */
static int run_once(char *const argv[], const posix_spawn_file_actions_t *actions,
                    int any_status, int64_t *elapsed)
{
    pid_t pid;
    int status;
    int64_t start = now_ns();
    int err = posix_spawnp(&pid, argv[0], actions, NULL, argv, environ);
    if (err != 0) {
        fprintf(stderr, "pairs: %s: %s\n", argv[0], strerror(err));
        return -1;
    }
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            perror("pairs: waitpid");
            return -1;
        }
    }
    *elapsed = now_ns() - start;
    if (!WIFEXITED(status)) {
        fprintf(stderr, "pairs: %s did not exit\n", argv[0]);
        return -1;
    }
    if (!any_status && WEXITSTATUS(status) != 0) {
        fprintf(stderr, "pairs: %s did not exit with status 0\n", argv[0]);
        return -1;
    }
    return 0;
}

/* A count argument: a whole number from 0 to 10^9, or -1. */
static int64_t count_of(const char *text)
{
    char *end;
    errno = 0;
    long long value = strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 1000000000)
        return -1;
    return (int64_t)value;
}

int main(int argc, char *argv[])
{
    int any_status = argc > 1 && strcmp(argv[1], "--any-status") == 0;
    if (any_status) {
        argv[1] = argv[0];
        argv++;
        argc--;
    }
    int split = 0;
    for (int i = 3; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0) {
            split = i;
            break;
        }
    }
    int64_t pairs = argc > 2 ? count_of(argv[1]) : -1;
    int64_t warmup = argc > 2 ? count_of(argv[2]) : -1;
    if (pairs < 1 || warmup < 0 || split == 0 || split == 3 || split == argc - 1) {
        fputs("usage: pairs [--any-status] PAIRS WARMUP COMMAND_A... -- COMMAND_B...\n", stderr);
        return 2;
    }
    argv[split] = NULL;
    char *const *first = argv + 3;
    char *const *second = argv + split + 1;

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0 ||
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0) {
        fputs("pairs: cannot set up the runs' standard streams\n", stderr);
        return 1;
    }
    for (int64_t i = 0; i < warmup + pairs; i++) {
        int64_t a;
        int64_t b;
        if (run_once(first, &actions, any_status, &a) != 0 ||
            run_once(second, &actions, any_status, &b) != 0)
            return 1;
        if (i >= warmup && printf("%" PRId64 " %" PRId64 "\n", a, b) < 0)
            return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return fflush(stdout) == 0 ? 0 : 1;
}
