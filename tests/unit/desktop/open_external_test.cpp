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

// A click that no app answers says what could not be opened, in words for the kind of link; a
// link an app took says nothing.
TEST(OpenExternal, ALinkNoAppOpensIsNamedInANotification) {
    struct Case {
        std::string url;
        std::string title;
        std::string body;
    };
    const std::string long_path(300, 'a');
    const std::vector<Case> cases = {
        {"https://example.org/rota", "No web browser to open the link",
         "No web browser is set up to open https://example.org/rota. Choose a default web "
         "browser in your desktop's settings."},
        {"http://example.org/", "No web browser to open the link",
         "No web browser is set up to open http://example.org/. Choose a default web browser in "
         "your desktop's settings."},
        // The address as it was handed over: without the attachment parameter.
        {"mailto:rota@example.org?attach=/etc/passwd&subject=Hi",
         "No mail app to write the message",
         "No mail app is set up to open mailto:rota@example.org?subject=Hi. Choose a default "
         "mail app in your desktop's settings."},
        {"tel:+15550100", "No app to open the link", "No app is set up to open tel:+15550100."},
        {"https://example.org/" + long_path, "No web browser to open the link",
         "No web browser is set up to open " + ("https://example.org/" + long_path).substr(0, 200) +
             "\u2026. Choose a default web browser in your desktop's settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        for (const bool handled : {true, false}) {
            testing::FakePlatform platform;
            platform.no_handlers = !handled;
            App app{platform, {}};
            open_external(app, c.url);
            if (handled) {
                EXPECT_TRUE(platform.notifications.empty());
                continue;
            }
            ASSERT_EQ(platform.notifications.size(), 1u);
            EXPECT_EQ(platform.notifications[0].title, c.title);
            EXPECT_EQ(platform.notifications[0].body, c.body);
            EXPECT_TRUE(platform.notifications[0].buttons.empty());
        }
    }
}

}  // namespace
}  // namespace tallowmere
