// Fuzzes the state file's reader.
//
// Three checks on every input:
// - a file beyond the state files' bounds (size, nesting) gives nothing;
// - what the reader accepts, the writer writes back so that it reads as the same record (a zoom
//   that is not finite is written as null and so comes back absent);
// - the reader agrees with a second, independent reading of the same rules on top of nlohmann's
//   SAX parser, except where the two are meant to differ: a byte order mark (nlohmann skips it),
//   a NUL byte (nlohmann takes it for the end) and a number too large for a double (nlohmann
//   rejects it).
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "state/desktop_state_file.h"
#include "state/state_file_limits.h"

namespace {

using tallowmere::Persisted;
using json = nlohmann::json;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "state_fuzz: %s\n", what);
    std::abort();
}

bool same_zoom(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

// The record's rules again, as events of a general parser.
class ReferenceReader : public json::json_sax_t {
public:
    Persisted record;
    bool valid = true;
    bool failed = false;
    bool overflowed = false;

    bool null() override { return value(Kind::null, {}, {}); }
    bool boolean(bool) override { return value(Kind::other, {}, {}); }
    bool number_integer(number_integer_t v) override {
        return value(Kind::number, {}, static_cast<double>(v));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return value(Kind::number, {}, static_cast<double>(v));
    }
    bool number_float(number_float_t v, const string_t&) override {
        return value(Kind::number, {}, v);
    }
    bool string(string_t& v) override { return value(Kind::string, v, {}); }
    bool binary(binary_t&) override { return value(Kind::other, {}, {}); }
    bool start_object(std::size_t) override { return open('{'); }
    bool start_array(std::size_t) override { return open('['); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        if (depth_ != 1) return true;
        field_ = Field::none;
        if (k == "lastUrl") field_ = Field::last_url;
        if (k == "zoom") field_ = Field::zoom;
        if (field_ == Field::last_url) valid = valid && !seen_last_url_;
        if (field_ == Field::zoom) valid = valid && !seen_zoom_;
        seen_last_url_ = seen_last_url_ || field_ == Field::last_url;
        seen_zoom_ = seen_zoom_ || field_ == Field::zoom;
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        failed = true;
        overflowed = e.id == 406;
        return false;
    }

private:
    enum class Kind { null, number, string, other };
    enum class Field { none, last_url, zoom };

    int depth_ = 0;
    char top_ = 0;
    Field field_ = Field::none;
    int elements_ = 0;
    bool seen_last_url_ = false;
    bool seen_zoom_ = false;

    // A value directly inside the top-level object or array is the only kind that matters.
    bool value(Kind kind, const std::string& text, std::optional<double> number) {
        if (depth_ == 0) {
            valid = false;
            return true;
        }
        if (depth_ != 1) return true;
        Field field = field_;
        if (top_ == '[') {
            field = elements_ == 0 ? Field::last_url : elements_ == 1 ? Field::zoom : Field::none;
            if (elements_ >= 2) valid = false;
            ++elements_;
        }
        if (field == Field::last_url) {
            if (kind == Kind::string) record.last_url = text;
            if (kind != Kind::string && kind != Kind::null) valid = false;
        } else if (field == Field::zoom) {
            if (kind == Kind::number) record.zoom = number;
            if (kind != Kind::number && kind != Kind::null) valid = false;
        }
        return true;
    }
    bool open(char kind) {
        if (depth_ == 0) {
            top_ = kind;
        } else if (depth_ == 1) {
            value(Kind::other, {}, {});
        }
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        if (depth_ == 0 && top_ == '[' && elements_ != 2) valid = false;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<Persisted> parsed = tallowmere::parse_persisted(bytes);
    if (tallowmere::beyond_state_file_bounds(bytes)) {
        if (parsed) fail("read a file beyond the bounds");
        return 0;
    }

    if (parsed) {
        const std::string written = tallowmere::serialize_persisted(*parsed);
        const std::optional<Persisted> again = tallowmere::parse_persisted(written);
        if (!again) fail("the written record does not read back");
        if (again->last_url != parsed->last_url) fail("lastUrl changed on the way back");
        std::optional<double> expected_zoom = parsed->zoom;
        if (expected_zoom && !std::isfinite(*expected_zoom)) expected_zoom.reset();
        if (!same_zoom(again->zoom, expected_zoom)) fail("zoom changed on the way back");
        if (tallowmere::serialize_persisted(*again) != written) fail("writing is not stable");
    }

    // JSON has no raw NUL byte anywhere, and nlohmann stops reading at one as if the input ended.
    if (bytes.find('\0') != std::string_view::npos) {
        if (parsed) fail("accepted a raw NUL byte");
        return 0;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) return 0;
    ReferenceReader reference;
    json::sax_parse(bytes, &reference);
    if (reference.overflowed) return 0;
    const bool reference_accepts = !reference.failed && reference.valid;
    if (reference_accepts != parsed.has_value()) fail("the reference reader disagrees");
    if (parsed) {
        if (parsed->last_url != reference.record.last_url) fail("lastUrl differs from reference");
        if (parsed->zoom.has_value() != reference.record.zoom.has_value() ||
            (parsed->zoom && *parsed->zoom != *reference.record.zoom)) {
            fail("zoom differs from reference");
        }
    }
    return 0;
}
