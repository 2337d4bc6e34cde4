/* Preloaded by bench/open_scene.sh into the game and into minimal_gl: watches
 * SDL_GL_SwapWindow (each shown frame) and at exit prints, on standard error,
 *
 *   memory-probe: first frame ms F, frames N, rss kB R, pss kB P, anon kB A, peak rss kB H
 *
 * F: from OPEN_SCENE_T0 (the microseconds of the wall clock when the script
 * started the program, in the environment) to the first frame's swap
 * returning; R, P, A: VmRSS, Pss and Pss_Anon (/proc/self/smaps_rollup) at the
 * last frame's swap, with everything opened and drawn; H: VmHWM at exit.
 * A program that shows no frame prints F, R, P, A as -1.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int frames;
static double firstFrameMs = -1;
static long rssKb = -1, pssKb = -1, anonKb = -1;

/* The number after `key` in a /proc file of "Key:   value kB" lines, or -1. */
static long FieldKb(const char* file, const char* key) {
    FILE* f = fopen(file, "r");
    if (!f) {
        return -1;
    }
    char line[256];
    long value = -1;
    size_t length = strlen(key);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, key, length) == 0) {
            value = strtol(line + length, NULL, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

/* SDL's own SDL_GL_SwapWindow. The game loads SDL with its window module
 * (dlopen, local scope), where RTLD_NEXT does not look: then SDL is found by
 * its name among the libraries loaded. */
typedef void (*SwapWindow)(void*);
static SwapWindow NextSwap(void) {
    void* found = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (!found) {
        void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        found = sdl ? dlsym(sdl, "SDL_GL_SwapWindow") : NULL;
    }
    if (!found) {
        fprintf(stderr, "memory-probe: SDL_GL_SwapWindow not found\n");
        abort();
    }
    SwapWindow next;
    memcpy(&next, &found, sizeof next);
    return next;
}

void SDL_GL_SwapWindow(void* window) {
    static SwapWindow next = NULL;
    if (!next) {
        next = NextSwap();
    }
    next(window);
    if (++frames == 1) {
        const char* t0 = getenv("OPEN_SCENE_T0");
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        if (t0) {
            double us = (double)now.tv_sec * 1e6 + (double)now.tv_nsec / 1e3 - atof(t0);
            firstFrameMs = us / 1000.0;
        }
    }
    rssKb = FieldKb("/proc/self/status", "VmRSS:");
    pssKb = FieldKb("/proc/self/smaps_rollup", "Pss:");
    anonKb = FieldKb("/proc/self/smaps_rollup", "Pss_Anon:");
}

__attribute__((destructor)) static void Report(void) {
    fprintf(stderr,
            "memory-probe: first frame ms %.2f, frames %d, rss kB %ld, pss kB %ld, anon kB %ld, "
            "peak rss kB %ld\n",
            firstFrameMs, frames, rssKb, pssKb, anonKb, FieldKb("/proc/self/status", "VmHWM:"));
}
