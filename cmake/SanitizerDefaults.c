/* Linked into every program and library of the sanitizer build.
 *
 * GCC 12's sanitizer runtime guesses the size of each dynamic TLS block it sees through
 * __tls_get_addr from a header that only old glibc versions wrote; with glibc 2.36, a block that
 * happens to start 16 bytes into a page (the GL driver's, loaded with dlopen) gives it a range that
 * is not memory, and the leak checker's tracer crashes at exit ("Tracer caught signal 11"), in some
 * builds and not in others. Without that guess the blocks are still found: glibc allocates them with
 * malloc and the thread's DTV, reached from its static TLS, points to them, so the leak check sees
 * through them as through any heap block. Leak detection itself stays on. */
__attribute__((visibility("default"), used)) const char* __asan_default_options(void)
{
    return "intercept_tls_get_addr=0";
}
