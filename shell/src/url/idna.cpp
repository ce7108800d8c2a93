#include "url/idna.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "url/host.h"

namespace tallowmere::url {

namespace {

// CheckHyphens false, CheckBidi true, CheckJoiners true, UseSTD3ASCIIRules false,
// Transitional_Processing false.  ICU has no switch for CheckHyphens or VerifyDnsLength;
// their errors are reported and dropped below.
constexpr std::uint32_t kUts46Options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                        UIDNA_NONTRANSITIONAL_TO_ASCII |
                                        UIDNA_NONTRANSITIONAL_TO_UNICODE;

// Errors that CheckHyphens false and VerifyDnsLength false do not raise.
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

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
    const auto length = static_cast<int32_t>(domain.size());
    std::string output(domain.size() + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t written = convert(idna, domain.data(), length, output.data(),
                                        static_cast<int32_t>(output.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            output.resize(static_cast<std::size_t>(written));
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        output.resize(static_cast<std::size_t>(written));
        return Processed{std::move(output), info.errors};
    }
    return std::nullopt;
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_lowercase(std::string_view text) {
    std::string output(text);
    for (char& c : output) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return output;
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
        if (label.size() >= 4 && ascii_lowercase(label.substr(0, 4)) == "xn--") return true;
        if (dot == std::string_view::npos) return false;
        rest.remove_prefix(dot + 1);
    }
}

std::optional<std::string> unicode_to_ascii(std::string_view domain) {
    if (domain.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const IdnaHandle idna{uidna_openUTS46(kUts46Options, &status)};
    if (U_FAILURE(status)) return std::nullopt;

    auto result = run_uts46(idna.get(), uidna_nameToASCII_UTF8, domain);
    if (!result) return std::nullopt;
    if ((result->errors & ~kIgnoredErrors) != 0) return std::nullopt;
    if ((result->errors & UIDNA_ERROR_HYPHEN_3_4) != 0 &&
        has_decoded_ace_prefix(idna.get(), domain)) {
        return std::nullopt;
    }
    return std::move(result->text);
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
    std::string result;
    if (is_ascii(domain)) {
        // Unicode ToASCII of an ASCII domain either lower-cases it or fails, and with beStrict
        // false a failure falls back to the lower-cased domain: so the answer is the same
        // without calling it.  This is also the path nearly every navigation takes.
        result = ascii_lowercase(domain);
    } else {
        auto converted = unicode_to_ascii(domain);
        if (!converted) return std::nullopt;
        result = std::move(*converted);
    }
    if (result.empty()) return std::nullopt;
    if (std::any_of(result.begin(), result.end(), is_forbidden_domain_code_point)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace tallowmere::url
