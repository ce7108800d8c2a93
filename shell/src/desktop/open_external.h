// Pages that do not belong in the shell's windows leave for the desktop's own handlers.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// Hands the URL, as external_url makes it, to the desktop's default handler for it (the
// browser, the mail client...); where no app takes it, a notification says what could not be
// opened, since the user clicked and would otherwise see nothing happen.
void open_external(App& app, std::string_view url);

// What that notification says about the URL as it was handed over.
struct UnopenedLinkMessage {
    std::string title;
    std::string body;
};
UnopenedLinkMessage unopened_link_message(std::string_view url);

// The URL as it leaves the shell: a mailto: URL without the query parameters that name files to
// attach ("attach", "attachment", in any case); any other URL as it is.
std::string external_url(std::string_view url);

}  // namespace tallowmere
