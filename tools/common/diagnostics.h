// The one way the world-building tools report a problem: "file:line: error: text"
// or "file:line: warning: text" on standard error, the form editors and build
// systems jump to. Line 0 stands for the file as a whole. The counts feed the
// summary line each tool prints when it is done ("0 errors, 1 warning").
// Depends on the C library only. Limits: one process-wide tally; messages longer
// than 1023 characters are cut.
#pragma once

#include <string>

// How bad a problem is: errors make a tool fail, warnings do not.
enum Severity { kSeverityError, kSeverityWarning };

// Prints one problem as "file:line: error|warning: message" and counts it.
void report(const char* file, int line, Severity severity, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Number of errors reported so far.
int reportedErrors();
// Number of warnings reported so far.
int reportedWarnings();
// Forgets the counts (for tools that run several checks and tests).
void resetReports();

// "N error(s), M warning(s)" with the right plural, for summary lines.
std::string reportCounts();
// "1 room", "3 views": a count with its noun, plural when it is not 1.
std::string counted(int count, const char* singular, const char* plural);
