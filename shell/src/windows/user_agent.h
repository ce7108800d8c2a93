#pragma once

#include <string>
#include <string_view>

namespace tallowmere {

// The Safari-form user agent the service expects of the desktop shell, with the shell's product
// token.  The Safari version is the one the engine itself claims in its default user agent,
// since there is no macOS version to derive it from here.
std::string user_agent(std::string_view engine_user_agent);

}  // namespace tallowmere
