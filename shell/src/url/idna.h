// IDNA: the Standard's domain parser over Unicode's UTS #46 processing (ICU),
// https://url.spec.whatwg.org/#idna
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::url {

// The domain parser ("domain to ASCII") with beStrict false, the only way the host parser
// calls it.  The domain is UTF-8; nothing on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

// Domain parser ToASCII with beStrict false: Unicode ToASCII with the Standard's options (its
// failure values folded into nothing), for a domain that is not all ASCII.  ICU's work grows with
// the number of labels times the length of the domain, so a long domain goes through ICU in runs of
// whole labels of about chunk_bytes each; the answer is the same as in one piece.  The parameter is
// for tests.
std::optional<std::string> unicode_to_ascii(std::string_view domain,
                                            std::size_t chunk_bytes = 1024);

}  // namespace tallowmere::url
