// Content that is right by every type and still breaks the game is refused by `tiffin validate`
// (and so by any launch that validates), each with its file and pointer: a button bound twice to
// an operation, additive loads of the bootstrap, of a day or of no scene, animation states that
// loop with no time spent, positions beyond sane bounds, and text too long for its kind or its
// widget.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The first object (depth first) holding a component of `type` whose fields satisfy `match`.
json* FindComponent(json& o, const std::string& type, const std::function<bool(const json&)>& match) {
    // An object's own components are tried before its children. A component without fields is
    // passed over, so `match` can count on being given some. The pointer leads into the caller's
    // document, so edits through it change that document, and adding to an array above it may
    // leave it dangling.
    if (o.contains("components"))
        for (json& c : o["components"])
            if (c.value("type", "") == type && c.contains("fields") && match(c["fields"])) return &c;
    if (o.contains("children"))
        for (json& child : o["children"])
            if (json* found = FindComponent(child, type, match)) return found;
    return nullptr;
}

json* FindInScene(json& scene, const std::string& type, const std::function<bool(const json&)>& match) {
    for (json& o : scene["objects"])
        if (json* found = FindComponent(o, type, match)) return found;
    return nullptr;
}

// Looks at the first binding alone, which is the one the edits below copy.
bool BindsNext(const json& fields) {
    return fields.contains("onClick") && !fields["onClick"].empty() && fields["onClick"][0].value("operation", "") == "NextButtonClicked";
}

TEST(FlowValidation, ContentThatBreaksTheFlowIsRefusedWithFileAndPointer) {
    struct Case {
        const char* name;
        const char* file;
        std::function<void(json&)> edit;
        std::string expected;  // in the validator's message
    };
    // Builds an edit that adds an additive load of `scene` to the Next button. The ASSERT inside
    // leaves just the edit when it fails; the test then carries on with the unedited document.
    const auto additive = [](const char* scene) {
        return [scene](json& bootstrap) {
            json* next = FindInScene(bootstrap, "Button", BindsNext);
            ASSERT_NE(next, nullptr);
            // A copy is changed and appended, so the button's own first binding stays valid and
            // the scene named in the arguments is what is wrong.
            json binding = (*next)["fields"]["onClick"][0];
            binding["operation"] = "LoadLevel_Additive";
            binding["target"] = "LevelLoadSystem";
            binding["arguments"] = json::array({scene});
            (*next)["fields"]["onClick"].push_back(binding);
        };
    };
    const Case cases[] = {
        {"the Next button bound twice", "scenes/bootstrap.json",
         [](json& bootstrap) {
             json* next = FindInScene(bootstrap, "Button", BindsNext);
             ASSERT_NE(next, nullptr);
             (*next)["fields"]["onClick"].push_back((*next)["fields"]["onClick"][0]);
         },
         "/onClick/1: binds \"NextButtonClicked\" a second time to the same target"},
        {"an additive load of the bootstrap", "scenes/bootstrap.json", additive("Bootstrap"), "/arguments/0: is the bootstrap scene"},
        {"an additive load of a day", "scenes/bootstrap.json", additive("Day02"), "/arguments/0: is a day scene"},
        {"an additive load of no scene", "scenes/bootstrap.json", additive("Nowhere"),
         "/arguments/0: names no scene of the build list: \"Nowhere\""},
        {"lid states that loop with no time spent", "controllers/lunch_box_lid.json",
         [](json& lid) {
             // Two changes are needed for the loop: this transition loses its waiting time, and
             // the one added below leads from Opened back to Opening with none. The added one is
             // reported as /transitions/4, so the controller must have four of its own; adding
             // another there moves the expected pointer.
             lid["transitions"][1]["exitTime"] = 0;
             lid["transitions"].push_back({{"from", "Opened"}, {"to", "Opening"}, {"exitTime", 0}});
         },
         "controllers/lunch_box_lid.json: /transitions/4: the states loop back to \"Opening\" with no time spent"},
        {"a box camera 9e9 up", "boxes/bento_3x2.json", [](json& box) { box["camera"]["position"][1] = 9e9; },
         "boxes/bento_3x2.json: /camera/position/1"},
        {"a reward name of a megabyte", "days/day_01.json", [](json& day) { day["rewards"][0]["name"] = std::string(1 << 20, 'x'); },
         "days/day_01.json: /rewards/0/name: is 1048576 characters long"},
        {"a caption of 100 000 characters", "days/day_01.json", [](json& day) { day["rewards"][0]["caption"] = std::string(100000, 'y'); },
         "/rewards/0/caption: is 100000 characters long"},
        {"a label too long for its widget", "scenes/bootstrap.json",
         [](json& bootstrap) {
             // The label is found by its exact text, so rewording it in the bootstrap scene means
             // rewording it here too.
             json* label = FindInScene(bootstrap, "TextLabel",
                                       [](const json& f) { return f.contains("text") && f["text"] == "Pack the perfect lunch"; });
             ASSERT_NE(label, nullptr);
             std::string words;
             // Six times 23 characters makes 138, too much for the widget.
             for (int i = 0; i < 6; ++i) words += "Pack the perfect lunch ";
             (*label)["fields"]["text"] = words;
         },
         "/text: takes about"},
    };
    // Each case starts from a fresh copy of the assets, so the edits do not add up and an error
    // can be traced to its own case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        const fs::path assets = d.path() / "assets";
        fs::copy(TIFFIN_SOURCE_ASSETS, assets, fs::copy_options::recursive);
        // The whole document is parsed, edited and written back. The braces around the write below
        // close the file before the validator runs as a separate process.
        json doc = json::parse(ReadFile((assets / c.file).string()));
        c.edit(doc);
        { std::ofstream(assets / c.file) << doc.dump(1); }
        const RunResult r = RunTiffin({"validate", assets.string()});
        EXPECT_EQ(r.exitCode, 3) << r.out;
        // The expected text may stand anywhere among the errors, so further errors caused by the
        // same edit are allowed. On failure just the first 2000 characters are printed.
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err.substr(0, 2000);
        // Matters for the megabyte name: quoting its 1048576 characters would go far past this
        // limit.
        EXPECT_LT(r.err.size(), 20000u) << "the message names the text, it does not print it";
    }
}

}  // namespace
