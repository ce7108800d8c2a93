// IDNA: the Standard's "domain to ASCII" over Unicode's UTS #46 processing (ICU).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::url {

// Domain to ASCII with beStrict false, the only way the host parser calls it.  The domain is
// UTF-8; nothing on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace tallowmere::url
