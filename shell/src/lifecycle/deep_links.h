// Links with the shell's own scheme, opened on the desktop while the shell runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "url/url.h"

namespace tallowmere {

// The links of one request to open links, as text: a JSON array of strings, each an absolute
// URL.  Nothing when the text is anything else, or when any one string is not a URL.
std::optional<std::vector<url::Url>> read_link_payload(std::string_view payload);

// The payload that stands for these links, in their order.
std::string link_payload(const std::vector<std::string>& links);

// The desktop asked the running shell to open links: the first one that stands for a page of
// the service is shown in the main window, which comes forward.  Anything else changes nothing
// and leaves the window where it is.
void handle_link_payload(App& app, std::string_view payload);

// A later launch handed these links over to the running shell.
void handle_opened_links(App& app, const std::vector<std::string>& links);

}  // namespace tallowmere
