// Running a world-building tool as the program it is, from a test: its standard
// output, its standard error and its exit status. Depends on the C library (popen).
// Limits: the command line goes through the shell; quote names with spaces.
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>

// What a tool printed and how it ended.
struct ToolRun {
    std::string out;
    std::string err;
    int status;  // the exit status; -1 when it did not exit normally
};

// Runs a shell command in the working folder, keeping its standard error apart.
inline ToolRun runTool(const std::string& command) {
    ToolRun run = {"", "", -1};
    const std::string errFile = "tool-stderr.txt";
    FILE* pipe = popen((command + " 2>" + errFile).c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* f = fopen(errFile.c_str(), "rb")) {
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) run.err.append(buffer, n);
        fclose(f);
    }
    remove(errFile.c_str());
    return run;
}
