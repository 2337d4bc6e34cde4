// The debug log file: every line of every level reaches it, appended, and
// never through a symbolic link.

#include "platform/base/Log.h"
#include "platform/storage/Files.h"
#include "support/Harness.h"

#include <gtest/gtest.h>

#include <filesystem>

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

// One bad asset must not flood the log: a repeated warning or error is written
// once, then with its count; captures still see every line.
TEST(DebugLogTest, RepeatedLinesAreCollapsedWithTheirCount) {
    Harness h;
    std::string path = h.data / "paintedherd.log";
    Log::SetFile(path);
    for (int i = 0; i < 12; ++i) {
        Log::Error("sprite a is broken");
        Log::Error("sprite b is broken");
        Log::Info("frame"); // information is never collapsed
    }
    Log::Warning("sprite a is broken"); // another level is another line
    Log::SetFile("");
    std::string text = Files::ReadAllText(path);
    auto count = [&text](const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("[error] sprite a is broken\n"), 1u);
    EXPECT_EQ(count("[error] sprite a is broken (10 times so far)\n"), 1u);
    EXPECT_EQ(count("[error] sprite a is broken (repeated 2 more times)\n"), 1u);
    EXPECT_EQ(count("[error] sprite b is broken (repeated 2 more times)\n"), 1u);
    EXPECT_EQ(count("[warning] sprite a is broken\n"), 1u);
    EXPECT_EQ(count("frame\n"), 12u);
    EXPECT_EQ(h.errors().size(), 24u);
}

// A symbolic link at the log's name is refused, not written through.
TEST(DebugLogTest, ALinkAtTheLogsNameIsNeverWrittenThrough) {
    Harness h;
    std::string path = h.data / "paintedherd.log";
    h.data.Write("elsewhere", "kept\n");
    std::filesystem::create_symlink(h.data / "elsewhere", path);
    Log::SetFile(path);
    Log::Info("a line");
    Log::SetFile("");
    EXPECT_EQ(Files::ReadAllText(h.data / "elsewhere"), "kept\n");
    EXPECT_TRUE(h.Logged("cannot open the log file " + path + ": it is a symbolic link"));
    EXPECT_TRUE(h.Logged("a line"));
}

TEST(DebugLogTest, TheFileIsRotatedAtItsSizeLimit) {
    Harness h;
    std::string path = h.data / "paintedherd.log";
    h.data.Write("paintedherd.log", std::string(150, 'o') + "\n"); // an earlier run's, too big
    h.data.Write("paintedherd.log.1", "oldest\n");
    Log::SetMaxFileBytes(100);
    Log::SetFile(path);
    EXPECT_EQ(Files::ReadAllText(path + ".1"), std::string(150, 'o') + "\n");
    for (int i = 0; i < 30; ++i) {
        Log::Info("line " + std::to_string(i)); // 7 or 8 bytes each
    }
    Log::SetFile("");
    EXPECT_LT(Files::ReadAllText(path).size(), 100u);
    EXPECT_EQ(Files::ReadAllText(path + ".1").rfind("line ", 0), 0u);
    EXPECT_NE(Files::ReadAllText(path).find("line 29\n"), std::string::npos);
}

} // namespace
} // namespace ph::test
