#pragma once
// Shows the wallet's coins in the Text beside it (the painting screen's coin
// counter): read from the game database on start, and again after any write
// of the wallet (GameDatabase::WalletWrites), such as the coins of a
// completion. The read runs on the database thread behind the saves, so no
// frame waits for it; the text changes in the first frame after it. A wallet
// that cannot be read leaves the text as it was, logged once.

#include "database/DbThread.h"
#include "platform/core/Behaviour.h"

#include <cstdint>
#include <memory>

namespace ph {

class WalletText : public Behaviour {
    PH_COMPONENT(WalletText)
public:
    void OnStart() override;
    void OnUpdate() override;
    bool Animating() const override { return reading_ != nullptr; }

private:
    void Read();
    void ShowRead();

    std::uint64_t writesShown_ = 0; // GameDatabase::WalletWrites() when last read
    bool failureLogged_ = false;
    std::shared_ptr<const DbThread::Job> reading_; // = none: no read in flight
    std::shared_ptr<int> coins_;                   // what the read in flight found
    bool readAgain_ = false;                       // a wallet write came while a read was in flight
};

} // namespace ph
