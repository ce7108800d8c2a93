/*
 * Checks how a page's context menu is cut down to what the shell allows, and what opening a link
 * in the browser does. A link's URL is sorted into a class, and that class, the engine's list of
 * items and the test-build flag together decide which items are kept. The filter tests pass the
 * class in directly, so the sorting of URLs is covered by its own test. The browser test goes
 * through a fake platform and reads back what was handed to the desktop.
 */
#include "pages/context_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "build_settings.h"
#include "support/fake_platform.h"

namespace tallowmere {
namespace {

using enum ContextItem;

const std::string service = "https://" + std::string(settings::service_domain);

// Leaves out the place that each kept item carries, so that a whole menu can be compared as a
// plain list; the places have a test of their own.
std::vector<ContextItem> kinds(const std::vector<KeptItem>& kept) {
    std::vector<ContextItem> result;
    for (const auto& k : kept) result.push_back(k.item);
    return result;
}

TEST(ContextMenu, LinkClasses) {
    // An empty URL means there is no link, while one with a space in its host still counts as a
    // link and falls under other. Foreign takes in http as well as https, also when written in
    // capitals. The asset scheme on the service's domain is inside, like the service's own https
    // pages.
    struct Case {
        std::string url;
        ContextLink expected;
    } cases[] = {
        {"", ContextLink::none},
        {service + "/schedules", ContextLink::inside},
        {"https://" + std::string(settings::lumeq_host) + "/x", ContextLink::inside},
        {"https://" + std::string(settings::sign_in_hosts[0]) + "/", ContextLink::inside},
        {std::string(settings::asset_scheme) + "://" + std::string(settings::service_domain) +
             "/index.html",
         ContextLink::inside},
        {"https://example.org/page", ContextLink::foreign},
        {"http://example.org/", ContextLink::foreign},
        {"HTTPS://EXAMPLE.ORG/", ContextLink::foreign},
        {"mailto:a@example.org", ContextLink::other},
        {"javascript:alert(1)", ContextLink::other},
        {"file:///etc/passwd", ContextLink::other},
        {"https://exa mple.org/", ContextLink::other},
    };
    for (const auto& c : cases) EXPECT_EQ(context_link(c.url), c.expected) << c.url;
}

// What the engine offers in each place, and what of it the user sees.
TEST(ContextMenu, KeepsWhatAnAppNeedsAndNothingThatLeavesTheShellsRules) {
    // A separator stays only between two kept items. When inspect_element is dropped from the end,
    // the separator before it goes too, and the page's own menu of back, forward, stop and reload
    // shrinks to nothing. For a foreign link open_in_browser is put first, even when the engine
    // offers an empty list.
    struct Case {
        const char* where;
        std::vector<ContextItem> offered;
        ContextLink link;
        std::vector<ContextItem> expected;
    } cases[] = {
        {"a misspelt word in a text field",
         {spelling_guess, spelling_guess, separator, ignore_spelling, learn_spelling, separator,
          cut, copy, paste, delete_text, separator, select_all, separator, insert_emoji, separator,
          inspect_element},
         ContextLink::none,
         {spelling_guess, spelling_guess, separator, ignore_spelling, learn_spelling, separator,
          cut, copy, paste, delete_text, separator, select_all, separator, insert_emoji}},
        {"selected text", {copy, separator, inspect_element}, ContextLink::none, {copy}},
        {"the page itself",
         {back, forward, stop, reload, separator, inspect_element},
         ContextLink::none,
         {}},
        {"a link inside",
         {open_link, open_link_in_new_window, download_link, copy_link, separator, inspect_element},
         ContextLink::inside,
         {copy_link}},
        {"a foreign link",
         {open_link, open_link_in_new_window, download_link, copy_link},
         ContextLink::foreign,
         {open_in_browser, copy_link}},
        {"a mail link",
         {open_link, open_link_in_new_window, download_link, copy_link},
         ContextLink::other,
         {copy_link}},
        {"an image",
         {open_image_in_new_window, download_image, copy_image, copy_image_address},
         ContextLink::none,
         {copy_image, copy_image_address}},
        {"an image in a foreign link",
         {open_link, open_link_in_new_window, download_link, copy_link, separator,
          open_image_in_new_window, download_image, copy_image, copy_image_address},
         ContextLink::foreign,
         {open_in_browser, copy_link, separator, copy_image, copy_image_address}},
        {"a frame", {open_frame_in_new_window, separator, back, reload}, ContextLink::none, {}},
        {"a video",
         {media_play_pause, media_mute, media_controls, media_loop, media_full_screen, separator,
          open_media_in_new_window, download_media, copy_media_link},
         ContextLink::none,
         {media_play_pause, media_mute, media_controls, media_loop, media_full_screen, separator,
          copy_media_link}},
        {"something the engine adds later", {other, separator, copy}, ContextLink::none, {copy}},
        {"a foreign link the engine offers nothing for",
         {},
         ContextLink::foreign,
         {open_in_browser}},
    };
    // The flag is false here, so inspect_element is missing from every expected list.
    for (const auto& c : cases) {
        EXPECT_EQ(kinds(context_menu_items(c.offered, c.link, false)), c.expected) << c.where;
    }
}

TEST(ContextMenu, InspectElementOnlyInTheTestBuild) {
    // The same list is filtered twice, so the flag is the only difference. With it off, the
    // separator has nothing left to divide and goes as well.
    const std::vector<ContextItem> offered = {copy, separator, inspect_element};
    EXPECT_EQ(kinds(context_menu_items(offered, ContextLink::none, true)),
              (std::vector<ContextItem>{copy, separator, inspect_element}));
    EXPECT_EQ(kinds(context_menu_items(offered, ContextLink::none, false)),
              (std::vector<ContextItem>{copy}));
}

// The GTK layer takes each kept item from its place in the engine's menu.
TEST(ContextMenu, KeptItemsNameTheirPlaceInTheEnginesMenu) {
    // Places count from zero over the engine's full list, dropped items and separators included:
    // copy_link is at 2, the separator at 3 and copy_image at 5, although they end up as the
    // second, third and fourth kept items.
    const std::vector<ContextItem> offered = {open_link, open_link_in_new_window,  copy_link,
                                              separator, open_image_in_new_window, copy_image};
    const auto kept = context_menu_items(offered, ContextLink::foreign, false);
    ASSERT_EQ(kept.size(), 4u);
    // open_in_browser is the shell's own item and has no place in the engine's menu. The marker
    // must be checked for before a place is used as an index.
    EXPECT_EQ(kept[0].offered, not_offered);
    EXPECT_EQ(kept[1].offered, 2u);
    EXPECT_EQ(kept[2].offered, 3u);
    EXPECT_EQ(kept[3].offered, 5u);
}

TEST(ContextMenu, OpenInBrowserHandsForeignLinksToTheDesktopOnly) {
    // The handler gets only the URL, not its class, so it has to turn away links inside the
    // service, mail links, scripts and the empty URL itself. A foreign link goes out unchanged,
    // with its query and fragment.
    struct Case {
        std::string url;
        std::vector<std::string> opened;
    } cases[] = {
        {"https://example.org/a?b#c", {"https://example.org/a?b#c"}},
        {service + "/schedules", {}},
        {"mailto:a@example.org?attach=/etc/passwd", {}},
        {"javascript:alert(1)", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // A new platform for each case keeps the list of opened URLs to what this one URL caused.
        testing::FakePlatform platform;
        App app{platform, {}};
        open_link_in_browser(app, c.url);
        EXPECT_EQ(platform.opened, c.opened) << c.url;
        EXPECT_TRUE(platform.windows.empty()) << c.url << ": no shell window";
    }
}

}  // namespace
}  // namespace tallowmere
