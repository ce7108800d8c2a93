#include "desktop/open_external.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"

namespace tallowmere {
namespace {

// Mail clients that attach the file a mailto: link names get no such name, whoever opens the
// link; everything else reaches the desktop as it was given.
TEST(OpenExternal, MailLinksLoseTheirAttachmentParametersAndNothingElse) {
    struct Case {
        std::string url;
        std::string handed_over;
    };
    const std::vector<Case> cases = {
        {"mailto:a@example.org?subject=Hi&attach=/etc/passwd&body=x",
         "mailto:a@example.org?subject=Hi&body=x"},
        {"mailto:a@example.org?ATTACHMENT=%2Fhome%2Fu%2F.ssh%2Fid_rsa", "mailto:a@example.org"},
        {"mailto:a@example.org?Attach=a&attach=b&cc=c#frag", "mailto:a@example.org?cc=c#frag"},
        // A name spelt with escapes is the same name to a mail client.
        {"mailto:a@example.org?%61ttach=/etc/passwd&subject=x", "mailto:a@example.org?subject=x"},
        {"mailto:a@example.org?attach", "mailto:a@example.org"},
        {"MAILTO:a@example.org?attachment=x", "mailto:a@example.org"},
        // Not attachment parameters.
        {"mailto:a@example.org?subject=attach%3Dx&attached=1&body=attachment",
         "mailto:a@example.org?subject=attach%3Dx&attached=1&body=attachment"},
        {"mailto:a@example.org?subject=Shift%20swap", "mailto:a@example.org?subject=Shift%20swap"},
        {"mailto:a@example.org", "mailto:a@example.org"},
        // Other schemes keep their queries.
        {"https://example.org/?attach=/etc/passwd", "https://example.org/?attach=/etc/passwd"},
        {"tel:+15550100?attach=x", "tel:+15550100?attach=x"},
    };
    for (const auto& c : cases) {
        testing::FakePlatform platform;
        App app{platform, {}};
        open_external(app, c.url);
        EXPECT_EQ(platform.opened, std::vector<std::string>{c.handed_over}) << c.url;
    }
}

}  // namespace
}  // namespace tallowmere
