// Hosts: the host parser and serializer, with IPv4 and IPv6 addresses and opaque hosts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::url {

bool is_forbidden_host_code_point(char c);
bool is_forbidden_domain_code_point(char c);

// The host parser.  A URL keeps its host serialised, so this returns the host serializer's
// output: a domain, a dotted IPv4 address, a bracketed IPv6 address, an opaque host or the
// empty host.  The input is UTF-8; nothing on failure.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

using Ipv6Address = std::array<std::uint16_t, 8>;

std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace tallowmere::url
