#include "colouring/WalletText.h"

#include "database/GameDatabase.h"
#include "platform/base/Log.h"
#include "platform/ui/Text.h"

#include <exception>
#include <string>

namespace ph {

void WalletText::OnStart() {
    Show();
}

void WalletText::OnUpdate() {
    if (GameDatabase::WalletWrites() != writesShown_) {
        Show();
    }
}

void WalletText::Show() {
    writesShown_ = GameDatabase::WalletWrites();
    Text* text = object().Get<Text>();
    if (!text) {
        return;
    }
    try {
        text->text = std::to_string(GameDatabase::WalletGold());
    } catch (const std::exception& e) {
        if (!failureLogged_) {
            Log::Warning(std::string("the coin counter cannot read the wallet: ") + e.what());
            failureLogged_ = true;
        }
    }
}

} // namespace ph
