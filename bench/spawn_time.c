/* Runs each given program RUNS times, alternating between them, with standard input from INPUT
   and standard output to OUTPUT, and prints for each its mean wall time per run in microseconds
   and its largest peak resident set in KiB.  Alternating pairs the measurements: whatever else
   the machine does falls on all programs alike.

   usage: spawn_time RUNS INPUT OUTPUT PROGRAM... */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: spawn_time RUNS INPUT OUTPUT PROGRAM...\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  const int programs = argc - 4;
  double total[16] = {0};
  long peak[16] = {0};
  if (programs > 16) return 2;
  for (int run = 0; run < runs; ++run) {
    for (int p = 0; p < programs; ++p) {
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, argv[2], O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
      char* child_argv[] = {argv[4 + p], NULL};
      pid_t pid;
      const double start = Now();
      if (posix_spawn(&pid, argv[4 + p], &actions, NULL, child_argv, environ) != 0) return 1;
      int status;
      struct rusage usage;
      wait4(pid, &status, 0, &usage);
      total[p] += Now() - start;
      if (usage.ru_maxrss > peak[p]) peak[p] = usage.ru_maxrss;
      posix_spawn_file_actions_destroy(&actions);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", argv[4 + p]);
        return 1;
      }
    }
  }
  for (int p = 0; p < programs; ++p) printf("%.1f %ld\n", total[p] / runs, peak[p]);
  return 0;
}
