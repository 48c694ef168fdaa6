/* SPDX-License-Identifier: MIT */
/* The baseline of bench/run: a C program that does nothing, so that the
   cost of starting a process can be told from markpeek's own work. */
int main(void)
{
    return 0;
}
