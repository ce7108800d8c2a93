#pragma once

#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace tallowmere {

// Where the launch page goes once the service answers: the target of a deep link the app was
// launched with, else the remembered location when it is an app URL, else the sign-in page.
url::Url choose_start_url(const std::vector<std::string>& launch_urls,
                          const std::optional<std::string>& remembered);

}  // namespace tallowmere
