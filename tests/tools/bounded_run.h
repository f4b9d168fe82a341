// Running a tool as the program it is, with its peak memory measured: fork and
// exec with no shell between, standard output and error together in one string,
// the exit status or the signal that ended it, and the child's largest resident
// set (wait4's rusage). Depends on POSIX. Limits: the child is sent SIGALRM after
// kHangGuardSeconds, so a tool that would block for ever (a FIFO read) ends as a
// failed case instead of hanging the suite; the judgement is never the time.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// What a bounded run gave.
struct BoundedRun {
    std::string output;  // standard output and standard error, in order
    int status = -1;     // the exit status; -1 when a signal ended it
    int signal = 0;      // the signal that ended it, if one did
    long peakKb = 0;     // the child's largest resident set, in KiB
};

const unsigned kHangGuardSeconds = 300;

// Runs program with arguments; environment adds NAME=VALUE entries for the child.
inline BoundedRun runBounded(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment = {}) {
    BoundedRun run;
    char outName[] = "/tmp/bounded-run-XXXXXX";
    const int out = mkstemp(outName);
    if (out < 0) return run;
    unlink(outName);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out, 1);
        dup2(out, 2);
        for (const std::string& e : environment) putenv(strdup(e.c_str()));
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        alarm(kHangGuardSeconds);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        close(out);
        return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peakKb = usage.ru_maxrss;
    lseek(out, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out, buffer, sizeof buffer)) > 0) run.output.append(buffer, (size_t)n);
    close(out);
    return run;
}
