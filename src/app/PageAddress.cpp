/*
 * Sorts the words of a page's command line into program arguments and environment assignments,
 * admitting only the names PageAddress lists. One pass stops at the first unlisted name and
 * returns nothing, so a caller gets either everything or a refusal text built from the same lists.
 */
#include "app/PageAddress.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace ph {

namespace {

template <std::size_t N> bool Listed(const char* const (&list)[N], std::string_view name) {
    return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

template <std::size_t N> std::string Joined(const char* const (&list)[N], const char* prefix) {
    std::string text;
    for (const char* name : list) {
        text += (text.empty() ? "" : ", ") + std::string(prefix) + name;
    }
    return text;
}

std::string Refusal(const std::string& parameter) {
    return "the page address cannot give '" + parameter + "': it may give only " +
           Joined(PageAddress::kOptions, "") + " and " + Joined(PageAddress::kVariables, "env.") +
           ", which read and write no file";
}

} // namespace

std::optional<PageAddress> PageAddress::Parse(int argc, const char* const* argv,
                                              std::string& error) {
    PageAddress page;
    page.arguments.emplace_back(argc > 0 ? argv[0] : "paintedherd");
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--env") {
            std::string_view assignment = i + 1 < argc ? argv[++i] : "";
            // Only the first '=' splits, so a value may hold more of them:
            // "PAINTEDHERD_FRAME_STATS=a=b" gives "a=b". A last word "--env" leaves the assignment
            // empty and is refused.
            std::size_t equals = assignment.find('=');
            std::string name(assignment.substr(0, equals));
            if (equals == std::string_view::npos || !Listed(kVariables, name)) {
                error = Refusal("env." + name);
                return std::nullopt;
            }
            page.environment.emplace_back(name, assignment.substr(equals + 1));
            continue;
        }
        // Every word RunOptions::Parse takes for an option ("--name", "-h") must
        // be one of the list; any other word is a value, which it checks.
        bool option = arg.rfind("--", 0) == 0 || arg == "-h";
        // Strips the dashes, so "-h" is looked up as "h" and refused. Words are not paired with
        // their options, so a value starting with "--" must be listed too.
        if (option && !Listed(kOptions, arg.substr(arg[1] == '-' ? 2 : 1))) {
            error = Refusal(std::string(arg.substr(arg[1] == '-' ? 2 : 1)));
            return std::nullopt;
        }
        page.arguments.emplace_back(arg);
    }
    return page;
}

} // namespace ph
