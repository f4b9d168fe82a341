/* The leak check at exit with many threads holding small blocks of a loaded
 * library's thread-local storage: each block is an allocation of a few dozen
 * bytes, many of which lie 16 bytes into a page, where the sanitizer runtime's
 * glibc-2.19 guess reads a made-up range and the check at exit crashes. The
 * program ends with its threads still waiting, as a test program's GL and sound
 * threads do, and must end with status 0: the check ran and found nothing.
 * Usage: dynamic_tls_exit LIBRARY THREADS. Depends on the C library, dlopen and
 * POSIX threads. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

static char* (*touchBlock)(void);
static pthread_barrier_t allStarted;

static void* holdBlock(void* unused) {
    touchBlock();
    pthread_barrier_wait(&allStarted);
    for (;;) pause();
    return unused;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: dynamic_tls_exit LIBRARY THREADS\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    touchBlock = (char* (*)(void))dlsym(library, "touchBlock");
    const int threads = atoi(argv[2]);
    if (!touchBlock || threads < 1) return 2;
    pthread_barrier_init(&allStarted, NULL, (unsigned)threads + 1);
    for (int i = 0; i < threads; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, holdBlock, NULL) != 0) return 2;
        pthread_detach(thread);
    }
    pthread_barrier_wait(&allStarted);
    return 0;
}
