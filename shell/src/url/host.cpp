/*
 * Turns the host of a URL into its serialised text or rejects it. parse_host picks one of three
 * routes: a bracketed address is parsed into eight pieces and written back, an opaque host is
 * checked and percent-encoded, and the rest is percent-decoded, taken through domain_to_ascii, and
 * read as IPv4 when its last label counts as a number. Going through the numeric address gives
 * different spellings one form, so 0x7F.1 comes out as 127.0.0.1. Failure travels up as an empty
 * optional, and no state is kept between calls.
 */
#include "url/host.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "text/ascii.h"
#include "text/utf8.h"
#include "url/idna.h"
#include "url/percent_encoding.h"

// Step numbers in the comments are the URL Standard's.  Steps that only report a validation
// error have no code, since nothing here records them.
namespace tallowmere::url {

namespace {

// https://infra.spec.whatwg.org/#strictly-split
std::vector<std::string_view> strictly_split(std::string_view input, char delimiter) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = input.find(delimiter);
        // With no delimiter left, at is npos and substr takes the whole rest. Even an empty input
        // yields one empty part, which is why the callers may use back() without a check. The
        // parts are views into the caller's bytes.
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

// https://url.spec.whatwg.org/#ipv4-number-parser
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
    // 1.
    if (input.empty()) return std::nullopt;
    // 2., 3.
    bool validation_error = false;
    unsigned radix = 10;
    // The test for 0x has to come before the one for a plain leading zero, or the x would be taken
    // for a bad octal digit. A lone "0" is too short for either branch and stays decimal.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        // 4.
        validation_error = true;
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        // 5.
        validation_error = true;
        input.remove_prefix(1);
        radix = 8;
    }
    // 6.
    if (input.empty()) return Ipv4Number{0, true};

    // 7. and 8. in one pass.  The value saturates rather than growing without bound: any value
    // past 2^32 fails the IPv4 parser all the same.
    constexpr std::uint64_t saturated = std::uint64_t{1} << 40;
    std::uint64_t output = 0;
    for (const char c : input) {
        unsigned digit = 0;
        if (radix == 16 && text::is_ascii_hex_digit(c)) {
            digit = static_cast<unsigned>(text::hex_digit_value(c));
        } else if ((radix == 10 && text::is_ascii_digit(c)) ||
                   (radix == 8 && c >= '0' && c <= '7')) {
            digit = static_cast<unsigned>(c - '0');
        } else {
            // A digit outside the radix fails the whole part: "08" is octal because of its leading
            // zero, and 8 is no octal digit.
            return std::nullopt;
        }
        // Clamping after each digit keeps the next step within 64 bits, since it can reach at most
        // 2^40 * 16 + 15.
        output = output * radix + digit;
        output = std::min(output, saturated);
    }
    // 9.
    return Ipv4Number{output, validation_error};
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
    // 2.
    auto parts = strictly_split(input, '.');
    // 3.  Step 1 asserts a non-empty input; an empty one ends in no number.
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        // One trailing dot is ignored, so "1.2.3.4." still ends in a number. In "1.." the part
        // before the last is empty as well, and the answer is false.
        parts.pop_back();
    }
    // 4.
    const auto last = parts.back();
    // 5.
    if (!last.empty() && std::all_of(last.begin(), last.end(), text::is_ascii_digit)) {
        return true;
    }
    // 6., 7.
    return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::optional<std::string> parse_opaque_host(std::string_view input) {
    // 1.
    if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
        return std::nullopt;
    }
    // 4.
    return utf8_percent_encode(input, PercentEncodeSet::C0Control);
}

}  // namespace

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(char c) {
    // The percent sign is not listed, so an opaque host may contain one; the domain check below
    // adds it. Bytes of 0x80 and above reach the default, which lets UTF-8 text through.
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

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(char c) {
    // parse_host has percent-decoded the domain once before this test is applied. A "%" still
    // present was either encoded itself, as in "%25", or began no valid escape, and it is refused
    // both ways.
    return is_forbidden_host_code_point(c) || text::is_c0_control(c) || c == '%' || c == '\x7F';
}

// https://url.spec.whatwg.org/#concept-host-parser, returning the host serialised: steps 1.2
// and 8.2 run https://url.spec.whatwg.org/#concept-host-serializer on the address they parse.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
    // 1.
    if (input.starts_with('[')) {
        // 1.1.
        if (!input.ends_with(']') || input.size() < 2) return std::nullopt;
        // 1.2.
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        // Empty brackets end here too: parse_ipv6 then finds neither eight pieces nor a "::".
        if (!address) return std::nullopt;
        return "[" + serialize_ipv6(*address) + "]";
    }
    // 2.
    if (is_opaque) return parse_opaque_host(input);

    // 5.  UTF-8 decode without BOM or fail, with an early return, as the Standard allows: a
    // U+FFFD would make the domain parser fail anyway.
    const std::string domain = percent_decode(input);
    if (!text::is_valid_utf8(domain)) return std::nullopt;

    // 6., 7.
    auto ascii_domain = domain_to_ascii(domain);
    // The number test below needs the converted domain, because the mapping can turn other
    // characters, such as full-width digits, into ASCII ones.
    if (!ascii_domain) return std::nullopt;

    // 8.
    if (ends_in_a_number(*ascii_domain)) {
        // 8.2.
        const auto address = parse_ipv4(*ascii_domain);
        // Once the last label counts as a number, there is no falling back to a domain name:
        // "example.1" fails because "example" is not a number.
        if (!address) return std::nullopt;
        return serialize_ipv4(*address);
    }
    // 9.
    return ascii_domain;
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
    // 1.
    auto parts = strictly_split(input, '.');
    // 2.
    if (parts.back().empty()) {
        // 2.2.
        if (parts.size() > 1) parts.pop_back();
    }
    // 4.
    if (parts.size() > 4) return std::nullopt;

    // 5.
    std::vector<std::uint64_t> numbers;
    // 6.
    for (const auto part : parts) {
        // 6.1., 6.2.
        const auto result = parse_ipv4_number(part);
        // Empty parts fail as well, which refuses "1..2" and the empty input.
        if (!result) return std::nullopt;
        // 6.4.
        numbers.push_back(result->value);
    }
    // 8.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    // 9.
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    // The last part fills all the bytes the others leave: its limit is 2^24 with two parts and 256
    // with four. This also stops saturated values and keeps the sum below within 32 bits.
    if (numbers.back() >= limit) return std::nullopt;

    // 10.  The last number is not removed (step 11): the loop stops short of it instead.
    std::uint64_t ipv4 = numbers.back();
    // 12., 13.
    for (std::size_t counter = 0; counter + 1 < numbers.size(); ++counter) {
        // Earlier parts fill the address from its top byte down, so "127.1" becomes (127 << 24) +
        // 1, which is 127.0.0.1.
        ipv4 += numbers[counter] << (8 * (3 - counter));
    }
    // 14.
    return static_cast<std::uint32_t>(ipv4);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(std::uint32_t address) {
    // 1., 2.
    std::string output;
    // The lowest byte comes off first, so each number is inserted in front of those already
    // written.
    std::uint32_t n = address;
    // 3.
    for (int i = 1; i <= 4; ++i) {
        // 3.1.
        output.insert(0, std::to_string(n % 256));
        // 3.2.
        if (i != 4) output.insert(0, ".");
        // 3.3.
        n /= 256;
    }
    // 4.
    return output;
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
    // 1. to 4.
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t pointer = 0;
    constexpr int end_of_input = -1;
    const auto c = [&]() -> int {
        // Without the unsigned cast, a byte of 0xFF could become -1 where char is signed and pass
        // for the end of the input.
        return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : end_of_input;
    };
    const auto remaining_starts_with = [&](char expected) {
        return pointer + 1 < input.size() && input[pointer + 1] == expected;
    };

    // 5.
    if (c() == ':') {
        // 5.1.
        if (!remaining_starts_with(':')) return std::nullopt;
        // 5.2.
        pointer += 2;
        // 5.3.
        ++piece_index;
        // The index kept is that of the first piece after the gap. The gap itself has already used
        // up one piece, so "::" stands for at least one zero piece.
        compress = piece_index;
    }

    // 6.
    while (c() != end_of_input) {
        // 6.1.
        if (piece_index == 8) return std::nullopt;
        // 6.2.
        if (c() == ':') {
            // 6.2.1.
            if (compress) return std::nullopt;
            // 6.2.2.
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }

        // 6.3.
        unsigned value = 0;
        std::size_t length = 0;
        // 6.4.
        while (length < 4 && text::is_ascii_hex_digit(c())) {
            value = value * 0x10 + static_cast<unsigned>(text::hex_digit_value(c()));
            ++pointer;
            ++length;
        }

        if (c() == '.') {
            // 6.5.1.
            if (length == 0) return std::nullopt;
            // 6.5.2.
            pointer -= length;
            // 6.5.3.
            if (piece_index > 6) return std::nullopt;
            // 6.5.4.
            int numbers_seen = 0;
            // 6.5.5.
            while (c() != end_of_input) {
                // 6.5.5.1.
                std::optional<unsigned> ipv4_piece;
                // 6.5.5.2.
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4) {
                        ++pointer;
                    } else {
                        return std::nullopt;
                    }
                }
                // 6.5.5.3.
                if (!text::is_ascii_digit(c())) return std::nullopt;
                // 6.5.5.4.
                while (text::is_ascii_digit(c())) {
                    // 6.5.5.4.1.
                    const auto number = static_cast<unsigned>(c() - '0');
                    // The optional tells "no digit yet" apart from a zero already read, so "0" is
                    // accepted and "01" is refused.
                    if (!ipv4_piece) {
                        // 6.5.5.4.2.
                        ipv4_piece = number;
                    } else if (*ipv4_piece == 0) {
                        // 6.5.5.4.3.
                        return std::nullopt;
                    } else {
                        // 6.5.5.4.4.
                        ipv4_piece = *ipv4_piece * 10 + number;
                    }
                    // 6.5.5.4.5.
                    if (*ipv4_piece > 255) return std::nullopt;
                    // 6.5.5.4.6.
                    ++pointer;
                }
                // 6.5.5.5.
                address[piece_index] =
                    static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                // 6.5.5.6.
                ++numbers_seen;
                // 6.5.5.7.
                if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
            }
            // 6.5.6.
            if (numbers_seen != 4) return std::nullopt;
            // 6.5.7.
            break;
        }
        // A single colon at the end is refused, as in "1:". In "1::" the second colon is still
        // there after this step, and the top of the loop takes it as the gap.
        if (c() == ':') {
            // 6.6.1.
            ++pointer;
            // 6.6.2.
            if (c() == end_of_input) return std::nullopt;
        } else if (c() != end_of_input) {
            // 6.7.
            return std::nullopt;
        }
        // 6.9.
        address[piece_index] = static_cast<std::uint16_t>(value);
        // 6.10.
        ++piece_index;
    }

    // Pieces after the gap were stored directly behind it and now move to the end, last one first,
    // with zeros left between. "1::2" puts 1 at index 0 and 2 at index 2, with compress 2 and
    // piece_index 3, so a single swap takes the 2 to index 7.
    if (compress) {
        // 7.1.
        std::size_t swaps = piece_index - *compress;
        // 7.2.
        piece_index = 7;
        // 7.3.
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        // 8.
        return std::nullopt;
    }
    // 9.
    return address;
}

namespace {

// https://url.spec.whatwg.org/#find-the-ipv6-address-compressed-piece-index: the first longest
// run of zero pieces longer than one.
std::optional<std::size_t> compressed_piece_index(const Ipv6Address& address) {
    // 1. to 4.
    std::optional<std::size_t> longest_index;
    // Starting at 1 means that a lone zero piece never counts as a run. The strict comparison
    // keeps the earlier of two equal runs, so 1:0:0:2:0:0:3:4 gives index 1. A run that reaches
    // the last piece meets no non-zero piece, hence the comparison after the loop.
    std::size_t longest_size = 1;
    std::optional<std::size_t> found_index;
    std::size_t found_size = 0;
    // 5.
    for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
        if (address[piece_index] != 0) {
            // 5.1.1.
            if (found_size > longest_size) {
                longest_index = found_index;
                longest_size = found_size;
            }
            // 5.1.2., 5.1.3.
            found_index.reset();
            found_size = 0;
        } else {
            // 5.2.1.
            if (!found_index) found_index = piece_index;
            // 5.2.2.
            ++found_size;
        }
    }
    // 6.
    if (found_size > longest_size) return found_index;
    // 7.
    return longest_index;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const Ipv6Address& address) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    // 1.
    std::string output;
    // 2.
    const auto compress = compressed_piece_index(address);
    // 3.
    bool ignore0 = false;
    // 4.
    for (std::size_t piece_index = 0; piece_index < address.size(); ++piece_index) {
        // 4.1.
        if (ignore0 && address[piece_index] == 0) continue;
        // 4.2.
        ignore0 = false;
        // 4.3.
        if (compress == piece_index) {
            // After index 0 the previous piece has already written its colon, so one more
            // completes the "::". The zeros that follow are skipped through ignore0 until a
            // non-zero piece clears it.
            output.append(piece_index == 0 ? "::" : ":");
            ignore0 = true;
            continue;
        }
        // 4.4.  The shortest lower-case hexadecimal form.
        const unsigned piece = address[piece_index];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (piece >> shift) & 0xF;
            // Leading zeros are dropped but inner ones kept, so 0x0A0B becomes "a0b". The test for
            // shift 0 makes a zero piece print as "0".
            if (digit != 0 || started || shift == 0) {
                output.push_back(hex_digits[digit]);
                started = true;
            }
        }
        // 4.5.
        if (piece_index != 7) output.push_back(':');
    }
    // 5.
    return output;
}

}  // namespace tallowmere::url
