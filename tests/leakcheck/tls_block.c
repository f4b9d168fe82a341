/* A loaded library with a small thread-local block, for dynamic_tls_exit.c. */
__thread char block[40];

/* Makes the calling thread's block exist and returns it. */
char* touchBlock(void) {
    block[0] = 1;
    return block;
}
