/* The floor under a whole headless start of the game: a process that loads
 * the shared libraries the headless game loads (SQLite, the C++ runtime, the
 * maths library, the compressed-geometry decoders when the game links them:
 * `ldd paintedherd`; no SDL, which the headless game never loads), opens
 * the data directory's Scene.db, reads its catalog once (an open alone reads
 * nothing) and closes it.
 *
 *   process_floor <data-dir>
 */
#include <sqlite3.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <data-dir>\n", argv[0]);
        return 1;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/Scene.db", argv[1]);
    sqlite3* db = NULL;
    int rc = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, NULL);
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", NULL, NULL, NULL);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}
