#pragma once

#include <string>
#include <string_view>

namespace tallowmere {

// The Safari-form user agent the service expects of the desktop shell, with the shell's product
// token.  The platform token and the Safari version are the ones the engine itself claims in its
// default user agent: the platform is what makes pages offer this desktop's shortcuts (Ctrl, not
// Command), and there is no macOS version to derive the Safari version from here.
std::string user_agent(std::string_view engine_user_agent);

}  // namespace tallowmere
