/* SPDX-License-Identifier: MIT */
/* The cost of one system call on this machine, in the terms of bench/run's
   large rows, whose time is mostly lseek calls: lseek_cost FILE CALLS
   times CALLS lseek calls on FILE, each to another offset of its first
   4 KiB as markpeek's positioned reads ask, and prints the mean wall time
   of one call in nanoseconds, to one decimal. Status 1 after a message
   when the file cannot be opened or a call fails. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static const int64_t nanoseconds_per_second = 1000000000;

/* The monotonic clock's reading, in nanoseconds. */
static int64_t now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * nanoseconds_per_second + t.tv_nsec;
}

int main(int argc, char *argv[])
{
    long calls = argc == 3 ? strtol(argv[2], NULL, 10) : 0;
    if (calls < 1) {
        fputs("usage: lseek_cost FILE CALLS\n", stderr);
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) {
        perror("lseek_cost: open");
        return 1;
    }
    int64_t start = now_ns();
    for (long i = 0; i < calls; i++) {
        if (lseek(fd, (off_t)(i % 1024) * 4, SEEK_SET) < 0) {
            perror("lseek_cost: lseek");
            return 1;
        }
    }
    int64_t elapsed = now_ns() - start;
    close(fd);
    if (printf("%.1f\n", (double)elapsed / (double)calls) < 0 || fflush(stdout) != 0)
        return 1;
    return 0;
}
