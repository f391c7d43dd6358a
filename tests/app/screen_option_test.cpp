// --screen: the game sees the chosen phone or tablet, headless too; the aspect table and the
// device type follow it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ScreenOption, TheChosenScreenIsTheOneTheGameFitsItsViewTo) {
    struct Case {
        const char* screen;
        const char* aspect;
    };
    for (const Case c :
         {Case{"1080x2340@440", "Aspect 0.461538"}, Case{"1600x2560@320", "Aspect 0.625000"}, Case{"1080x1920@400", "Aspect 0.562500"}}) {
        TempDir d;
        const std::string trace = (d.path() / "t.jsonl").string();
        const RunResult r = RunTiffin({"--headless", "--frames", "10", "--screen", c.screen, "--data-dir", d.str(), "--trace", trace});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(ReadAll(trace).find(c.aspect), std::string::npos) << c.screen;
    }
}

}  // namespace
