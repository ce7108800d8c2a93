#include "windows/builders.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);

TEST(Builders, SecondaryWindowHasItsOwnConfigurationAndTheStoredZoom) {
    testing::FakePlatform platform;
    App app{platform, {}};
    app.state.persisted.zoom = 3.0;  // out of range: windows get 1.0
    ASSERT_TRUE(build_secondary_window(app, "page-1", "https://" + domain + "/x", "Tallowmere"));
    const auto& w = *platform.window("page-1");
    EXPECT_EQ(w.options.url, "https://" + domain + "/x");
    EXPECT_TRUE(w.options.visible);
    EXPECT_FALSE(w.options.overlay_title_bar);
    EXPECT_EQ(w.options.share_process_with, "main") << "one engine process for the service";
    EXPECT_EQ(w.options.inner_size.width, 1100);
    EXPECT_EQ(w.options.min_inner_size.height, 480);
    EXPECT_EQ(w.zoom, 1.0);
    EXPECT_NE(
        w.options.bridge_script.find("\"overlay\":false,\"platform\":\"linux\",\"start\":null"),
        std::string::npos);
    EXPECT_NE(w.options.user_agent.find("TallowmereDesktop/" + std::string(settings::version)),
              std::string::npos);
    EXPECT_TRUE(platform.timers.empty());
}

}  // namespace
}  // namespace tallowmere
