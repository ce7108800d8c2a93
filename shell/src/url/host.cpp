#include "url/host.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "url/idna.h"
#include "url/percent_encoding.h"
#include "url/utf8.h"

namespace tallowmere::url {

namespace {

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

std::vector<std::string_view> strictly_split(std::string_view input, char delimiter) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = input.find(delimiter);
        parts.push_back(input.substr(0, at));
        if (at == std::string_view::npos) return parts;
        input.remove_prefix(at + 1);
    }
}

struct Ipv4Number {
    // Saturates above 2^32, which no IPv4 part may reach anyway.
    std::uint64_t value;
    bool validation_error;
};

// The IPv4 number parser.
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    bool validation_error = false;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        validation_error = true;
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        validation_error = true;
        input.remove_prefix(1);
        radix = 8;
    }
    if (input.empty()) return Ipv4Number{0, true};

    constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;
    std::uint64_t output = 0;
    for (const char c : input) {
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = static_cast<unsigned>(hex_value(c));
        } else if (radix == 10 && is_ascii_digit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (radix == 8 && c >= '0' && c <= '7') {
            digit = static_cast<unsigned>(c - '0');
        } else {
            return std::nullopt;
        }
        output = output * radix + digit;
        if (output > kSaturated) output = kSaturated;
    }
    return Ipv4Number{output, validation_error};
}

// The ends-in-a-number checker.
bool ends_in_a_number(std::string_view input) {
    auto parts = strictly_split(input, '.');
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const auto last = parts.back();
    if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
    return parse_ipv4_number(last).has_value();
}

// The opaque-host parser.
std::optional<std::string> parse_opaque_host(std::string_view input) {
    if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
        return std::nullopt;
    }
    return utf8_percent_encode(input, PercentEncodeSet::C0Control);
}

}  // namespace

bool is_forbidden_host_code_point(char c) {
    switch (c) {
        case '\0':
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '#':
        case '/':
        case ':':
        case '<':
        case '>':
        case '?':
        case '@':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_code_point(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']') || input.size() < 2) return std::nullopt;
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        return "[" + serialize_ipv6(*address) + "]";
    }
    if (is_opaque) return parse_opaque_host(input);

    // UTF-8 decode without BOM or fail: a U+FFFD would make domain to ASCII fail anyway.
    const std::string domain = percent_decode(input);
    if (!is_valid_utf8(domain)) return std::nullopt;

    auto ascii_domain = domain_to_ascii(domain);
    if (!ascii_domain) return std::nullopt;

    if (ends_in_a_number(*ascii_domain)) {
        const auto address = parse_ipv4(*ascii_domain);
        if (!address) return std::nullopt;
        return serialize_ipv4(*address);
    }
    return ascii_domain;
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    auto parts = strictly_split(input, '.');
    if (parts.back().empty()) {
        if (parts.size() > 1) parts.pop_back();
    }
    if (parts.size() > 4) return std::nullopt;

    std::vector<std::uint64_t> numbers;
    for (const auto part : parts) {
        const auto result = parse_ipv4_number(part);
        if (!result) return std::nullopt;
        numbers.push_back(result->value);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return std::nullopt;

    std::uint64_t ipv4 = numbers.back();
    for (std::size_t counter = 0; counter + 1 < numbers.size(); ++counter) {
        ipv4 += numbers[counter] << (8 * (3 - counter));
    }
    return static_cast<std::uint32_t>(ipv4);
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string output;
    std::uint32_t n = address;
    for (int i = 1; i <= 4; ++i) {
        output.insert(0, std::to_string(n % 256));
        if (i != 4) output.insert(0, ".");
        n /= 256;
    }
    return output;
}

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    constexpr int kEof = -1;
    const auto c = [&]() -> int {
        return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : kEof;
    };
    const auto remaining_starts_with = [&](char expected) {
        return pointer + 1 < input.size() && input[pointer + 1] == expected;
    };

    if (c() == ':') {
        if (!remaining_starts_with(':')) return std::nullopt;
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }

    while (c() != kEof) {
        if (piece_index == 8) return std::nullopt;
        if (c() == ':') {
            if (compress) return std::nullopt;
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }

        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && c() != kEof && is_ascii_hex_digit(static_cast<char>(c()))) {
            value = value * 0x10 + static_cast<unsigned>(hex_value(static_cast<char>(c())));
            ++pointer;
            ++length;
        }

        if (c() == '.') {
            if (length == 0) return std::nullopt;
            pointer -= length;
            if (piece_index > 6) return std::nullopt;
            int numbers_seen = 0;
            while (c() != kEof) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return std::nullopt;
                    }
                }
                if (c() == kEof || !is_ascii_digit(static_cast<char>(c()))) return std::nullopt;
                while (c() != kEof && is_ascii_digit(static_cast<char>(c()))) {
                    const auto number = static_cast<unsigned>(c() - '0');
                    if (!ipv4_piece) {
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    if (*ipv4_piece > 255) return std::nullopt;
                    ++pointer;
                }
                address[piece_index] =
                    static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        } else if (c() == ':') {
            ++pointer;
            if (c() == kEof) return std::nullopt;
        } else if (c() != kEof) {
            return std::nullopt;
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }

    if (compress) {
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return std::nullopt;
    }
    return address;
}

namespace {

// Finds the IPv6 address compressed piece index: the first longest run of zero pieces
// longer than one.
std::optional<std::size_t> compressed_piece_index(const Ipv6Address& address) {
    std::optional<std::size_t> longest_index;
    std::size_t longest_size = 1;
    std::optional<std::size_t> found_index;
    std::size_t found_size = 0;
    for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
        if (address[piece_index] != 0) {
            if (found_size > longest_size) {
                longest_index = found_index;
                longest_size = found_size;
            }
            found_index.reset();
            found_size = 0;
        } else {
            if (!found_index) found_index = piece_index;
            ++found_size;
        }
    }
    if (found_size > longest_size) return found_index;
    return longest_index;
}

}  // namespace

std::string serialize_ipv6(const Ipv6Address& address) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string output;
    const auto compress = compressed_piece_index(address);
    bool ignore0 = false;
    for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
        if (ignore0 && address[piece_index] == 0) continue;
        ignore0 = false;
        if (compress == piece_index) {
            output.append(piece_index == 0 ? "::" : ":");
            ignore0 = true;
            continue;
        }
        // The shortest lower-case hexadecimal form.
        const unsigned piece = address[piece_index];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (piece >> shift) & 0xF;
            if (digit != 0 || started || shift == 0) {
                output.push_back(kHex[digit]);
                started = true;
            }
        }
        if (piece_index != 7) output.push_back(':');
    }
    return output;
}

}  // namespace tallowmere::url
