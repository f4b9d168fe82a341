// Problem reports of the world-building tools in one format, with their tally.
// Depends on the C library only.
#include "diagnostics.h"

#include <stdarg.h>
#include <stdio.h>

namespace {

// Two counters private to this file tie its functions together: report raises one of them per
// call, the getters and the summary text read them, and resetReports sets both back to zero.
int errors = 0;
int warnings = 0;

}  // namespace

void report(const char* file, int line, Severity severity, const char* format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // Text already printed on standard output comes out before the problem when both streams share
    // a terminal or log.
    fflush(stdout);
    fprintf(stderr, "%s:%d: %s: %s\n", file, line, severity == kSeverityError ? "error" : "warning", message);
    if (severity == kSeverityError) ++errors;
    else ++warnings;
}

int reportedErrors() { return errors; }

int reportedWarnings() { return warnings; }

void resetReports() { errors = warnings = 0; }

std::string counted(int count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string reportCounts() {
    return counted(errors, "error", "errors") + ", " + counted(warnings, "warning", "warnings");
}
