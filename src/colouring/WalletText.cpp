/*
 * Refreshes a Text from the wallet without blocking a frame: a job fills a shared integer, and a
 * later frame copies it into the text. Each update first collects a finished read, then compares
 * the write counter, so at most one read is in flight.
 */
#include "colouring/WalletText.h"

#include "database/GameDatabase.h"
#include "platform/base/Log.h"
#include "platform/ui/Text.h"

#include <exception>
#include <string>

namespace ph {

void WalletText::OnStart() {
    Read();
}

void WalletText::OnUpdate() {
    ShowRead();
    if (GameDatabase::WalletWrites() != writesShown_) {
        if (reading_) {
            readAgain_ = true;
        } else {
            Read();
        }
    }
}

void WalletText::Read() {
    // Stamped before the job starts, so a write that lands during the read still differs from the
    // stamp and brings another read.
    writesShown_ = GameDatabase::WalletWrites();
    readAgain_ = false;
    auto coins = std::make_shared<int>(0);
    coins_ = coins;
    // Shown by the next frame's OnUpdate (also where the work ran at once).
    reading_ = DbThread::Run([coins] { *coins = GameDatabase::WalletGold(); });
}

void WalletText::ShowRead() {
    if (!reading_ || !reading_->Done()) {
        return;
    }
    const std::string error = reading_->Error();
    reading_.reset();
    if (!error.empty()) {
        if (!failureLogged_) {
            Log::Warning("the coin counter cannot read the wallet: " + error);
            failureLogged_ = true;
        }
    } else if (Text* text = object().Get<Text>()) {
        text->text = std::to_string(*coins_);
    }
    if (readAgain_) {
        Read();
    }
}

} // namespace ph
