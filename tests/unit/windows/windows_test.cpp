#include <gtest/gtest.h>

#include "build_settings.h"
#include "support/fake_platform.h"
#include "windows/assets.h"
#include "windows/bridge_config.h"
#include "windows/builders.h"
#include "windows/user_agent.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);

TEST(BridgeConfig, IsCompactWithKeysInByteOrderAndFractionalNumbers) {
    EXPECT_EQ(
        bridge_config_json("main", true, "https://" + domain + "/schedules", 1.0),
        "{\"defaultStart\":\"https://" + domain +
            "/login\",\"label\":\"main\",\"lightsBottom\":46.0,\"lightsMiddle\":26.0,"
            "\"lightsRight\":90.0,\"overlay\":true,\"platform\":\"linux\",\"start\":\"https://" +
            domain + "/schedules\",\"version\":\"2.0.2\",\"zoom\":1.0}");
    const std::string popup = bridge_config_json("page-3", false, std::nullopt, 0.67);
    EXPECT_NE(popup.find("\"label\":\"page-3\""), std::string::npos);
    EXPECT_NE(popup.find("\"overlay\":false"), std::string::npos);
    EXPECT_NE(popup.find("\"start\":null"), std::string::npos);
    EXPECT_NE(popup.find("\"zoom\":0.67}"), std::string::npos);
}

TEST(BridgeConfig, StartIsEscapedAsJson) {
    const std::string config =
        bridge_config_json("main", true, "https://" + domain + "/g/a\"b\\</script>", 1.0);
    EXPECT_NE(config.find("/g/a\\\"b\\\\</script>\""), std::string::npos);
}

TEST(BridgeConfig, ReplacesEveryMarkerAsPlainText) {
    EXPECT_EQ(bridge_script("const CFG = /*__TM_CONFIG__*/ {};", "{\"a\":\"$1 $&\"}"),
              "const CFG = {\"a\":\"$1 $&\"};");
    EXPECT_EQ(bridge_script("a /*__TM_CONFIG__*/ {} b /*__TM_CONFIG__*/ {}", "{}x"), "a {}x b {}x");
    EXPECT_EQ(bridge_script("no marker /*__TM_CONFIG__*/{}", "X"), "no marker /*__TM_CONFIG__*/{}");
}

TEST(BridgeConfig, TheShippedBridgeHoldsTheMarkerOnce) {
    const std::string_view source = bridge_source();
    const auto first = source.find(bridge_config_marker);
    ASSERT_NE(first, std::string_view::npos);
    EXPECT_EQ(source.find(bridge_config_marker, first + 1), std::string_view::npos);
}

TEST(UserAgent, TakesThePlatformAndSafariVersionTheEngineClaims) {
    const std::string expected_tail =
        " Safari/605.1.15 TallowmereDesktop/" + std::string(settings::version);
    struct Case {
        std::string engine;
        std::string platform;
        std::string version;
    } cases[] = {
        {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 "
         "Safari/605.1.15",
         "X11; Linux x86_64", "18.0"},
        {"Mozilla/5.0 (X11; Linux aarch64) AppleWebKit/605.1.15 Version/60.5 Safari/605.1.15",
         "X11; Linux aarch64", "60.5"},
        {"Mozilla/5.0 AppleWebKit/605.1.15", "X11; Linux x86_64", "60.5"},
        {"Mozilla/5.0 () Version/x", "X11; Linux x86_64", "60.5"},
        {"Mozilla/5.0 (X11; Linux x86_64 Version/.1", "X11; Linux x86_64", "60.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(user_agent(c.engine), "Mozilla/5.0 (" + c.platform +
                                            ") AppleWebKit/605.1.15 (KHTML, like Gecko) Version/" +
                                            c.version + expected_tail)
            << c.engine;
    }
}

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
