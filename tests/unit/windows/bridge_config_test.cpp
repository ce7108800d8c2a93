#include "windows/bridge_config.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "windows/assets.h"

namespace tallowmere {
namespace {

const std::string domain(settings::service_domain);
const std::string version(settings::version);

TEST(BridgeConfig, IsCompactWithKeysInByteOrderAndFractionalNumbers) {
    EXPECT_EQ(
        bridge_config_json("main", true, "https://" + domain + "/schedules", 1.0, {40.0, 100.0}),
        "{\"defaultStart\":\"https://" + domain +
            "/login\",\"label\":\"main\",\"lightsBottom\":46.0,\"lightsLeft\":100.0,"
            "\"lightsMiddle\":26.0,\"lightsRight\":40.0,\"overlay\":true,\"platform\":\"linux\","
            "\"start\":\"https://" +
            domain + "/schedules\",\"version\":\"" + version + "\",\"zoom\":1.0}");
    const std::string popup = bridge_config_json("page-3", false, std::nullopt, 0.67, {});
    EXPECT_NE(popup.find("\"label\":\"page-3\""), std::string::npos);
    EXPECT_NE(popup.find("\"overlay\":false"), std::string::npos);
    EXPECT_NE(popup.find("\"start\":null"), std::string::npos);
    EXPECT_NE(popup.find("\"zoom\":0.67}"), std::string::npos);
}

TEST(BridgeConfig, StartIsEscapedAsJson) {
    const std::string config =
        bridge_config_json("main", true, "https://" + domain + "/g/a\"b\\</script>", 1.0, {});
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

}  // namespace
}  // namespace tallowmere
