#pragma once
// The 21 scenes that cost coins, in the design's order. The home-screen
// controller (UIManager) and every gallery entry (LoadScenes) copy this list
// into their costCoinScenes, so the two copies are equal by construction.

#include <cstdint>
#include <string>
#include <vector>

namespace ph {

inline const std::vector<std::string>& PaidSceneList() {
    static const std::vector<std::string> list = {
        "Scene2",  "Scene5",  "Scene4",  "Scene8",  "Scene10", "Scene11", "Scene12",
        "Scene14", "Scene18", "Scene19", "Scene22", "Scene25", "Scene29", "Scene30",
        "Scene31", "Scene32", "Scene36", "Scene45", "Scene46", "Scene47", "Scene48"};
    return list;
}

inline constexpr std::int32_t kScenePrice = 1000;

} // namespace ph
