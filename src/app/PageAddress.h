#pragma once
// The browser build's options come from the page address
// (web/paintedherd.pre.js: "?name=value" becomes "--name value", "?name" becomes
// "--name", "?env.NAME=VALUE" becomes "--env NAME=VALUE"). Anyone can send a
// link to the page, so the address may give only options that neither read
// nor write a file: a link must never overwrite or read the player's saves
// (--dump, --record, --screenshot write files, --replay reads one, --data-dir
// and --assets move them).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ph {

struct PageAddress {
    // The options a page address may give, without their "--".
    static constexpr const char* kOptions[] = {"screen", "frames", "autoplay", "playthrough",
                                               "ads",    "press",  "wait"};
    // The environment variables it may set.
    static constexpr const char* kVariables[] = {"PAINTEDHERD_FRAME_STATS"};

    // The arguments for RunOptions::Parse (argv[0] first), without the
    // environment's, which are in `environment` (name, value) for the caller to set.
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;

    // The page's argv; nothing (with `error` naming the parameter as the page
    // address spells it, "dump" or "env.NAME") when it gives an option or a
    // variable it may not. The values are left to RunOptions::Parse.
    static std::optional<PageAddress> Parse(int argc, const char* const* argv, std::string& error);
};

} // namespace ph
