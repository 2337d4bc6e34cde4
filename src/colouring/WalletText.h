#pragma once
// Shows the wallet's coins in the Text beside it (the painting screen's coin
// counter): read from the game database on start, and again on the first
// frame after any write of the wallet (GameDatabase::WalletWrites), such as
// the coins of a completion. A wallet that cannot be read leaves the text as
// it was, logged once.

#include "platform/core/Behaviour.h"

#include <cstdint>

namespace ph {

class WalletText : public Behaviour {
    PH_COMPONENT(WalletText)
public:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Show();

    std::uint64_t writesShown_ = 0; // GameDatabase::WalletWrites() when last read
    bool failureLogged_ = false;
};

} // namespace ph
