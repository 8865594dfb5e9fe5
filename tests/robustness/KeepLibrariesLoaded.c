/* Preloaded into the sanitizer pass: libraries opened at run time (the Mesa
 * driver, SDL's dynamically loaded X11 and sound libraries) stay loaded until
 * the process ends. LeakSanitizer looks for leaks after the program has shut
 * down; memory those libraries keep in their own globals is then still
 * reachable and not reported, and a real leak in one of them is reported with
 * its library's name instead of an unknown module. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
