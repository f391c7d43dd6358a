/*
 * Checks which addresses Application::OpenURL accepts and what reaches the browser. The fixture
 * counts logged warnings and resets the static state, namely the last opened address and headless
 * mode, which would otherwise leak between tests. Refused and accepted addresses run headless; the
 * last test leaves that mode and puts a script named xdg-open first on the PATH to record its
 * arguments.
 */
#include "platform/application.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/log.h"
#include "support/temp_dir.h"

namespace {

class ApplicationOpenURLTest : public testing::Test {
protected:
    ApplicationOpenURLTest() {
        // Registered under `this`, which the lambda also captures, so the destructor must remove
        // it before the fixture goes away.
        Log::AddListener(this, [this](const std::string&, const std::string&, LogType t) {
            if (t == LogType::Warning) ++warnings;
        });
        Application::ClearLastOpenedURL();
    }
    ~ApplicationOpenURLTest() override {
        Log::RemoveListener(this);
        // One test turns headless mode off; restoring it here also covers a test that stops early
        // at a failed assertion.
        Application::SetHeadless(true);
        Application::ClearLastOpenedURL();
    }
    int warnings = 0;
};

class RefusedURLTest : public ApplicationOpenURLTest, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedURLTest, IsRefusedWithAWarning) {
    EXPECT_FALSE(Application::OpenURL(GetParam()));
    // A refusal gives exactly one warning and leaves the last opened address empty.
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Application::LastOpenedURL(), "");
}

// The values cover other schemes or none, missing or malformed hosts, user info before the host,
// characters outside plain printable ASCII, a broken percent escape and bad ports, such as 99999,
// above the limit of 65535.
INSTANTIATE_TEST_SUITE_P(Addresses, RefusedURLTest,
                         testing::Values("http://tiffin.games/privacy", "javascript:alert(1)", "file:///etc/passwd", "ftp://tiffin.games",
                                         "tiffin.games/privacy", "", "https://", "https:///privacy", " https://tiffin.games",
                                         "https://tiffin.games/a b", "https://tiffin.games/\nprivacy", "https://tiffin.games/\tx",
                                         "https://tiffin.games/\x7f", "https://tiffin.games/caf\xc3\xa9", "https://tiffin.games/\"x\"",
                                         "https://tiffin.games/<script>", "https://tiffin.games/%zz", "https://bank.example@evil.example/",
                                         "https://-tiffin.games", "https://tiffin..games", "https://tiffin_games.com",
                                         "https://tiffin.games:99999/", "https://tiffin.games:/", "https://[::1]/"));

TEST_F(ApplicationOpenURLTest, HttpsAddressesAreOpenedAndRecordedWhenHeadless) {
    ASSERT_TRUE(Application::IsHeadless());  // never a real browser in tests
    for (const char* url : {"https://tiffin.games/privacy", "https://tiffin.games", "HTTPS://Tiffin.Games/Terms?x=1&y=%20#top",
                            "https://help.tiffin.games:8443/a/b;c?d=e(f)"}) {
        EXPECT_TRUE(Application::OpenURL(url)) << url;
        // The record keeps the address as given, upper-case letters included.
        EXPECT_EQ(Application::LastOpenedURL(), url);
    }
    EXPECT_EQ(warnings, 0);
}

// The browser gets the address as one argument, exactly as given: no shell ever sees it.
TEST_F(ApplicationOpenURLTest, StartsTheBrowserWithTheAddressAsItsOnlyArgument) {
#if defined(__APPLE__)
    GTEST_SKIP() << "the opener is the system's own there";
#endif
    TempDir dir;
    const std::filesystem::path out = dir.path() / "args.txt";
    const std::filesystem::path opener = dir.path() / "xdg-open";
    // The script writes to a temporary name and then renames it, so the output file is complete as
    // soon as it exists.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp' && mv '" << out.string() << ".tmp' '"
                          << out.string() << "'\n";
    ::chmod(opener.c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.str() + ":" + oldPath).c_str(), 1);

    const std::string url = "https://tiffin.games/a?q=$(id)&b='x';c";
    Application::SetHeadless(false);
    const bool opened = Application::OpenURL(url);
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(opened);

    // The browser process may still be running when OpenURL returns, so this waits up to 500 * 10
    // ms = 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream args;
    args << in.rdbuf();
    EXPECT_EQ(args.str(), "1\n" + url + "\n");
    EXPECT_EQ(Application::LastOpenedURL(), url);
}

}  // namespace
