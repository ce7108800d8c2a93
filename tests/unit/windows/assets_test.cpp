#include "windows/assets.h"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

TEST(Assets, ServesOnlyTheLaunchPage) {
    const auto page = app_asset("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->mime_type, "text/html");
    EXPECT_NE(page->content.find("<"), std::string_view::npos);
    for (auto path : {"/", "/index.htm", "/../index.html", "/bridge.js", "index.html", ""}) {
        EXPECT_FALSE(app_asset(path)) << path;
    }
}

}  // namespace
}  // namespace tallowmere
