// The painting screen's coin counter shows the wallet, and follows its writes.

#include "ColouringFixture.h"

#include "colouring/WalletText.h"
#include "database/DbUse.h"

namespace ph::test {
namespace {

class WalletTextTest : public ColouringFixture {};

TEST_F(WalletTextTest, TheCoinCounterShowsTheWalletAndFollowsItsWrites) {
    SeedDatabase("Scene1", 1234);
    Open("Scene1");
    h.Step(); // the canvas is cloned on the controller's start, and the wallet read
    h.Step(); // the read, done on the database thread, shows
    WalletText* wallet = h.engine.FindComponent<WalletText>();
    ASSERT_NE(wallet, nullptr);
    Text& text = wallet->object().Require<Text>();
    EXPECT_EQ(text.text, "1234");
    {
        DbUse use;
        GameDatabase::AddGold(*use, 300);
    }
    h.Step(); // the write seen: read again
    EXPECT_EQ(text.text, "1234") << "no frame waits for the read";
    h.Step();
    EXPECT_EQ(text.text, "1534");
}

} // namespace
} // namespace ph::test
