// The shell's own files, built into the binary: the bridge script and the launch page.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

struct Asset {
    std::string_view content;
    std::string_view mime_type;
};

// The bridge source, with its configuration marker still in place.
std::string_view bridge_source();
// What the app-asset scheme serves for a path ("/index.html"); nothing for any other path.
std::optional<Asset> app_asset(std::string_view path);
// The launch page's address on the app-asset origin.
std::string launch_page_url();
// The launch page in its offline state, returning to the target once the service answers.
std::string offline_page_url(std::string_view target);
// The offline launch page for a page that could not be shown: it returns to the page when that
// is one of the service's, else to the default start URL.
std::string offline_page_for(std::string_view address);
// The launch page for a page whose web process ended twice in a row: it says the page stopped
// working, and goes back to it (as offline_page_for chooses) after the wait, or at "Try Again".
std::string stopped_page_for(std::string_view address, std::chrono::seconds wait);

}  // namespace tallowmere
