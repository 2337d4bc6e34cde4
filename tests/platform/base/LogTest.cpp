// The debug log file: every line of every level reaches it, appended.

#include "platform/base/Log.h"
#include "platform/storage/Files.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

namespace ph::test {
namespace {

TEST(DebugLogTest, LinesReachTheLogFileInOrder) {
    Harness h;
    std::string path = h.data / "paintedherd.log";
    h.data.Write("paintedherd.log", "earlier run\n");
    Log::SetFile(path);
    Log::Info("connect");
    Log::Warning("careful");
    Log::Error("broken");
    Log::SetFile("");
    Log::Info("after close");
    EXPECT_EQ(Files::ReadAllText(path),
              "earlier run\nconnect\n[warning] careful\n[error] broken\n");
    EXPECT_TRUE(h.Logged("after close"));
}

} // namespace
} // namespace ph::test
