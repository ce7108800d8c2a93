#include "url/idna.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "text/ascii.h"
#include "text/utf8.h"
#include "url/host.h"

namespace tallowmere::url {

namespace {

// CheckHyphens false, CheckBidi true, CheckJoiners true, UseSTD3ASCIIRules false,
// Transitional_Processing false.  ICU has no switch for CheckHyphens or VerifyDnsLength;
// their errors are reported and dropped below.
constexpr std::uint32_t uts46_options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                        UIDNA_NONTRANSITIONAL_TO_ASCII |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE;

// Errors that CheckHyphens false and VerifyDnsLength false do not raise.
constexpr std::uint32_t ignored_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// A label of one right-to-left letter (U+05D0), valid on its own.
constexpr std::string_view right_to_left_label = "\xD7\x90.";

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using IdnaHandle = std::unique_ptr<UIDNA, IdnaCloser>;

using IcuConversion = int32_t (*)(const UIDNA*, const char*, int32_t, char*, int32_t, UIDNAInfo*,
                                  UErrorCode*);

struct Processed {
    std::string text;
    std::uint32_t errors;
};

std::optional<Processed> run_uts46(const UIDNA* idna, IcuConversion convert,
                                   std::string_view domain) {
    if (domain.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4)) {
        return std::nullopt;
    }
    const auto length = static_cast<int32_t>(domain.size());
    std::string output(domain.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        // The length goes with the bytes, so they need no terminating NUL.
        // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage)
        const int32_t written = convert(idna, domain.data(), length, output.data(),
                                        static_cast<int32_t>(output.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            output.resize(static_cast<std::size_t>(written));
            continue;
        }
        if (status > U_ZERO_ERROR) return std::nullopt;
        output.resize(static_cast<std::size_t>(written));
        return Processed{std::move(output), info.errors};
    }
    return std::nullopt;
}

// With CheckHyphens false a label may still not begin with "xn--" once its Punycode is
// decoded.  ICU folds that case into the hyphen error it reports for "--" at positions 3 and 4,
// so the decoded labels are looked at to tell the two apart.
bool has_decoded_ace_prefix(const UIDNA* idna, std::string_view domain) {
    const auto unicode = run_uts46(idna, uidna_nameToUnicodeUTF8, domain);
    if (!unicode) return true;
    std::string_view rest = unicode->text;
    while (true) {
        const auto dot = rest.find('.');
        const auto label = rest.substr(0, dot);
        if (label.size() >= 4 && text::ascii_case_insensitive_equal(label.substr(0, 4), "xn--")) {
            return true;
        }
        if (dot == std::string_view::npos) return false;
        rest.remove_prefix(dot + 1);
    }
}

// Whether the processed labels hold a right-to-left character, which makes the whole domain a
// Bidi domain name: then every label must pass the Bidi Rule.
bool has_right_to_left(const UIDNA* idna, std::string_view domain) {
    const auto unicode = run_uts46(idna, uidna_nameToUnicodeUTF8, domain);
    if (!unicode) return false;
    const std::string_view labels = unicode->text;
    for (std::size_t at = 0; at < labels.size();) {
        const auto step = text::next_code_point(labels, at);
        const auto direction = u_charDirection(static_cast<UChar32>(step.code_point));
        if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
            direction == U_ARABIC_NUMBER) {
            return true;
        }
        at = step.boundary;
    }
    return false;
}

// ToASCII of one run of labels; nothing when it records an error the Standard does not ignore.
std::optional<std::string> run_to_ascii(const UIDNA* idna, std::string_view labels) {
    auto result = run_uts46(idna, uidna_nameToASCII_UTF8, labels);
    if (!result) return std::nullopt;
    if ((result->errors & ~ignored_errors) != 0) return std::nullopt;
    if ((result->errors & UIDNA_ERROR_HYPHEN_3_4) != 0 && has_decoded_ace_prefix(idna, labels)) {
        return std::nullopt;
    }
    return std::move(result->text);
}

// Splits at ASCII full stops, which mapping and normalisation never join across, into runs of
// whole labels of about chunk_bytes each.
std::vector<std::string_view> label_runs(std::string_view domain, std::size_t chunk_bytes) {
    std::vector<std::string_view> runs;
    std::size_t start = 0;
    std::size_t end = 0;
    while (true) {
        const auto dot = domain.find('.', end);
        const auto label_end = dot == std::string_view::npos ? domain.size() : dot;
        if (label_end - start > chunk_bytes && end > start) {
            runs.push_back(domain.substr(start, end - 1 - start));
            start = end;
        }
        if (dot == std::string_view::npos) break;
        end = dot + 1;
    }
    runs.push_back(domain.substr(start));
    return runs;
}

}  // namespace

// https://url.spec.whatwg.org/#domain-parser-toascii with beStrict false: UTS #46 ToASCII,
// https://www.unicode.org/reports/tr46/#ToASCII
std::optional<std::string> unicode_to_ascii(std::string_view domain, std::size_t chunk_bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const IdnaHandle idna{uidna_openUTS46(uts46_options, &status)};
    if (status > U_ZERO_ERROR) return std::nullopt;

    const auto runs = label_runs(domain, chunk_bytes);
    if (runs.size() == 1) return run_to_ascii(idna.get(), domain);

    // ICU applies the Bidi Rule within a run only when that run holds right-to-left text; if
    // another run does, the domain is a Bidi domain name, and the run is checked again behind a
    // right-to-left label.
    std::string output;
    std::vector<std::string_view> left_to_right_runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        auto converted = run_to_ascii(idna.get(), runs[i]);
        if (!converted) return std::nullopt;
        if (i > 0) output.push_back('.');
        output.append(*converted);
        if (!has_right_to_left(idna.get(), runs[i])) left_to_right_runs.push_back(runs[i]);
    }
    if (left_to_right_runs.size() < runs.size()) {
        for (const auto run : left_to_right_runs) {
            std::string behind_right_to_left(right_to_left_label);
            behind_right_to_left.append(run);
            if (!run_to_ascii(idna.get(), behind_right_to_left)) return std::nullopt;
        }
    }
    return output;
}

// The domain parser with beStrict false (the Standard's name for it was "domain to ASCII"):
// https://url.spec.whatwg.org/#concept-domain-to-ascii
// Steps 1 and 2 only report a validation error, and step 3 is for beStrict true.
std::optional<std::string> domain_to_ascii(std::string_view domain) {
    // 4.
    std::string result;
    if (text::is_ascii_string(domain)) {
        // 5.  This is also the path nearly every navigation takes.
        result = text::ascii_lowercase(domain);
    } else {
        // 6.1., 6.2.
        auto converted = unicode_to_ascii(domain);
        if (!converted) return std::nullopt;
        result = std::move(*converted);
    }
    // 7.
    if (result.empty()) return std::nullopt;
    // 8.
    if (std::any_of(result.begin(), result.end(), is_forbidden_domain_code_point)) {
        return std::nullopt;
    }
    // 9.
    return result;
}

}  // namespace tallowmere::url
