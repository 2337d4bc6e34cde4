#pragma once
// Process-wide paths: the data directory (lasting files of the player) and the
// shipped assets directory (screens, models, sounds, shipped databases).

#include <string>

namespace ph {

class Paths {
public:
    // Directory of the player's files, without a trailing slash. Created on set.
    static const std::string& DataPath();
    static void SetDataPath(const std::string& path);

    // Directory of the shipped assets, without a trailing slash.
    static const std::string& AssetsPath();
    static void SetAssetsPath(const std::string& path);

    // The desktop's per-user default: $PAINTEDHERD_DATA_DIR, else
    // $XDG_DATA_HOME/paintedherd, else ~/.local/share/paintedherd.
    static std::string DefaultDataPath();

    // Back to the start of a process: neither directory set (nothing is created).
    static void Reset();
};

} // namespace ph
