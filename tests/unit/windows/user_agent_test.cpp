#include "windows/user_agent.h"

#include <gtest/gtest.h>

#include "build_settings.h"

namespace tallowmere {
namespace {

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

}  // namespace
}  // namespace tallowmere
