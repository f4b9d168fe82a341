// The sanitizer runtime's defaults for every program of the sanitizer and fuzz
// builds, linked into each of them; ASAN_OPTIONS still adds to or overrides them.
// Depends on nothing: the runtime looks the function up by its name.
//
// intercept_tls_get_addr=0: the runtimes of GCC 12 and clang 14 take a block of
// dynamic thread-local storage whose address lies 16 bytes into a page for one
// with the header glibc before 2.25 put in front of it, and read the two words
// before it as the block's start and size. glibc has had no such header since, so
// the leak check at exit scans a made-up range of another thread's storage and
// dies ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal
// error") after every test passed. A small block of a loaded library (Mesa's, say)
// lands there often; whether it does in a given run depends on the heap's
// history, so it showed as a rare failure on a loaded machine. Without the
// interception the blocks are scanned as the heap they are allocated from, through
// glibc's own table of them. tests/leakcheck/dynamic_tls_exit.c shows the fault.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
