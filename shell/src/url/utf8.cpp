#include "url/utf8.h"

#include <cstddef>

namespace tallowmere::url {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed sequence at the start of the bytes, or 0 together with the
// length of the ill-formed subsequence to replace (the Encoding Standard's UTF-8 decoder:
// a byte that cannot continue the sequence ends it and is looked at again).
struct Sequence {
    std::size_t valid_length;
    std::size_t invalid_length;
};

Sequence next_sequence(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {1, 0};

    std::size_t needed = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        return {0, 1};
    }

    std::size_t seen = 1;
    while (seen <= needed) {
        if (at + seen >= bytes.size()) return {0, seen};
        const auto byte = static_cast<unsigned char>(bytes[at + seen]);
        if (byte < lower || byte > upper) return {0, seen};
        lower = 0x80;
        upper = 0xBF;
        ++seen;
    }
    return {seen, 0};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto sequence = next_sequence(bytes, at);
        if (sequence.valid_length == 0) return false;
        at += sequence.valid_length;
    }
    return true;
}

std::string to_scalar_value_string(std::string_view bytes) {
    std::string output;
    output.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto sequence = next_sequence(bytes, at);
        if (sequence.valid_length > 0) {
            output.append(bytes.substr(at, sequence.valid_length));
            at += sequence.valid_length;
        } else {
            output.append(kReplacementCharacter);
            at += sequence.invalid_length;
        }
    }
    return output;
}

}  // namespace tallowmere::url
