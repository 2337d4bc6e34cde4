/* The floor under a whole headless start of the game: a process that links
 * the same SDL2 and SQLite libraries, initialises SDL with no subsystem (a
 * headless run needs none), opens the data directory's Scene.db and closes it.
 *
 *   process_floor <data-dir>
 */
#include <SDL.h>
#include <sqlite3.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <data-dir>\n", argv[0]);
        return 1;
    }
    if (SDL_Init(0) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/Scene.db", argv[1]);
    sqlite3* db = NULL;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, NULL);
    sqlite3_close(db);
    SDL_Quit();
    return rc == SQLITE_OK ? 0 : 1;
}
