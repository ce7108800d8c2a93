/*
 * Checks how window geometry is read from and written to its state file. The two reader tests hand
 * JSON text straight to parse_window_state, which answers with an empty optional for text it
 * refuses, and walk a table of cases. The last test goes through save_window_state and
 * load_window_state on a real file in a temporary directory and compares whole geometries.
 */
#include "state/window_state_file.h"

#include <gtest/gtest.h>

#include "support/state_test_files.h"
#include "support/temp_dir.h"

namespace tallowmere {
namespace {

TEST(WindowStateFile, ReaderTakesWellFormedGeometryOnly) {
    struct Case {
        std::string text;
        bool valid;
        // Looked at only when a geometry came back, so its value in the invalid rows has no
        // effect. A place needs both coordinates: x alone leaves a valid geometry without a
        // position.
        bool positioned;
    } cases[] = {
        {R"({"main":{"width":1200,"height":800,"maximized":true,"x":10,"y":-20}})", true, true},
        {R"({"main":{"width":1200,"height":800}})", true, false},
        {R"({"main":{"width":1200,"height":800,"x":5}})", true, false},
        {R"({"main":{"width":0,"height":800}})", false, false},
        {R"({"main":{"width":1200.5,"height":800}})", false, false},
        {R"({"main":{"width":"1200","height":800}})", false, false},
        {R"({"main":{"width":1200,"height":99999999}})", false, false},
        {R"({"page-1":{"width":1200,"height":800}})", false, false},
        {R"([1200,800])", false, false},
        {R"({"main":{"width":1200,"height":800})", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const auto geometry = parse_window_state(c.text);
        EXPECT_EQ(geometry.has_value(), c.valid) << c.text;
        if (geometry) {
            EXPECT_EQ(geometry->position.has_value(), c.positioned) << c.text;
        }
    }
}

// A file past the bounds reads as no geometry, whatever it holds; one at the bounds reads.
TEST(WindowStateFile, ReaderTakesNoFileBeyondTheSizeAndDepthBounds) {
    using state_testing::nested_arrays, state_testing::padded_to;
    using state_testing::state_file_bytes, state_testing::state_file_depth;
    // The geometry is valid and the extra key is ignored, so only the size or the depth can make
    // the reader refuse a case.
    const std::string entry = R"({"main":{"width":1200,"height":800,"other":)";
    // The file's object and the entry are the first two levels.
    const auto nested = [&](std::size_t depth) { return entry + nested_arrays(depth - 2) + "}}"; };
    struct Case {
        std::string name;
        std::string bytes;
        bool read;
    } cases[] = {
        {"at the size bound", padded_to(entry + "0}}", state_file_bytes), true},
        {"one byte past it", padded_to(entry + "0}}", state_file_bytes + 1), false},
        {"50 MiB", padded_to(entry + "0}}", 50 * state_file_bytes), false},
        {"at the depth bound", nested(state_file_depth), true},
        {"one level deeper", nested(state_file_depth + 1), false},
        {"100000 levels", nested(100000), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_window_state(c.bytes).has_value(), c.read) << c.name;
    }
}

TEST(WindowStateFile, WhatIsSavedLoadsBack) {
    testing::TempDir dir;
    const auto file = dir.path() / ".window-state.json";
    // Both go to the same file, so the second save replaces the first: its missing position must
    // load as missing, not as the 40, -30 written before.
    for (const WindowGeometry& geometry : {WindowGeometry{{1500, 900}, Point{40, -30}, true},
                                           WindowGeometry{{961, 641}, {}, false}}) {
        ASSERT_TRUE(save_window_state(file, geometry));
        EXPECT_EQ(load_window_state(file), geometry);
    }
    EXPECT_FALSE(load_window_state(dir.path() / "missing.json"));
}

}  // namespace
}  // namespace tallowmere
