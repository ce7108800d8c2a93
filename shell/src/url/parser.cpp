/*
 * Turns URL text into the parts of a Url, one byte at a time, resolving it against a base when one
 * is given, and also replaces the path of an existing Url. Both entry points clean the text and
 * build a short-lived Parser, whose run() calls the function for the current state until the end
 * of the input has been handled or a state fails. State functions share pointer_, buffer_ and
 * state_: they collect text in buffer_, write finished parts to url_, and empty the buffer before
 * another state uses it. run() moves the pointer on after each call, so a state that wants the
 * next state to see the same byte first steps the pointer back. Optional parts such as the query
 * must hold a string before the state that appends to them starts.
 */
#include "url/parser.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "text/ascii.h"
#include "text/utf8.h"
#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/scheme.h"

// Step numbers in the comments are the URL Standard's.  Steps that only report a validation
// error have no code, since nothing here records them.
namespace tallowmere::url {

namespace {

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view s) {
    // Accepts both "C:" and "C|", and nothing longer, so callers with more text must cut out the
    // first two bytes themselves.
    return s.size() == 2 && text::is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view s) {
    return is_windows_drive_letter(s) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::string_view s) {
    // "C:", "C:/x" and "C|?q" match, but "C:x" does not, since the letter must be a whole segment.
    // The length tests come first so that s[2] is read only when it exists.
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view s) {
    // Segments are compared after percent-encoding, which leaves "%" alone in a path, so a dot
    // typed as "%2e" or "%2E" still arrives here in that form.
    return s == "." || text::ascii_case_insensitive_equal(s, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view s) {
    return s == ".." || text::ascii_case_insensitive_equal(s, ".%2e") ||
           text::ascii_case_insensitive_equal(s, "%2e.") ||
           text::ascii_case_insensitive_equal(s, "%2e%2e");
}

// Input arrives as bytes; the Standard parses a scalar value string.
std::string to_parser_input(std::string_view input) {
    // Only ill-formed input goes through the conversion. Either way the result is an owned copy,
    // which the callers then edit in place.
    return text::is_valid_utf8(input) ? std::string(input) : text::to_scalar_value_string(input);
}

void remove_ascii_tab_or_newline(std::string& input) {
    // remove_if moves the kept bytes to the front and erase cuts off the rest, so "ht\ntp" becomes
    // "http" and later states need no case for these bytes.
    input.erase(std::remove_if(input.begin(), input.end(), text::is_ascii_tab_or_newline),
                input.end());
}

}  // namespace

// https://url.spec.whatwg.org/#concept-basic-url-parser, without url or state override.
std::optional<Url> Parser::basic_parse(std::string_view input, const Url* base) {
    std::string prepared = to_parser_input(input);
    // 1.3. Remove leading and trailing C0 control or space.
    const auto first =
        std::find_if_not(prepared.begin(), prepared.end(), text::is_c0_control_or_space);
    // base() of the reverse iterator is one past the last byte to keep. If every byte is trimmed,
    // first is the end and last is the beginning, which is why the next line compares them before
    // building a string.
    const auto last =
        std::find_if_not(prepared.rbegin(), prepared.rend(), text::is_c0_control_or_space).base();
    prepared = first < last ? std::string(first, last) : std::string();
    // 3.
    remove_ascii_tab_or_newline(prepared);

    // 1.1., 4. to 8. (the encoding is always UTF-8).
    Url url;
    // The parser holds a reference to url and writes to it as it goes. On failure this half-filled
    // local is dropped, so the caller never sees it.
    Parser parser(std::move(prepared), base, url, std::nullopt, State::SchemeStart);
    // 9., 10.
    if (!parser.run()) return std::nullopt;
    return url;
}

// The pathname setter, https://url.spec.whatwg.org/#dom-url-pathname
void Parser::set_pathname(Url& url, std::string_view input) {
    // 1.
    if (url.has_opaque_path()) return;
    // 2.
    url.path_segments_.clear();
    // 3. Basic URL parse with url given, so its step 1 is skipped; then its steps 3 and on.
    std::string prepared = to_parser_input(input);
    // Unlike basic_parse, nothing is trimmed from the ends here, so a leading or trailing space
    // stays part of the path and is percent-encoded.
    remove_ascii_tab_or_newline(prepared);
    // This works directly on the caller's Url, with its old path already cleared. That leaves no
    // half-done result, because the path start and path states, the two that run here, have no
    // failing branch. No base is needed, as neither state reads one.
    Parser parser(std::move(prepared), nullptr, url, State::PathStart, State::PathStart);
    parser.run();
}

// url_is_special_ starts from the scheme the Url already has. The pathname setter depends on this,
// since its run never passes through set_scheme. The Url and the base are held by reference and
// pointer, so both must outlive the parser.
Parser::Parser(std::string input, const Url* base, Url& url, std::optional<State> state_override,
               State state)
    : input_(std::move(input)),
      base_(base),
      url_(url),
      state_override_(state_override),
      state_(state),
      url_is_special_(is_special_scheme(url.scheme_)) {}

// https://url.spec.whatwg.org/#c
int Parser::c() const {
    // The cast to unsigned char keeps bytes of 0x80 and above positive. Where char is signed they
    // would be negative, and 0xFF would equal end_of_input.
    if (pointer_ < 0 || static_cast<std::size_t>(pointer_) >= input_.size()) return end_of_input;
    return static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)]);
}

// https://url.spec.whatwg.org/#remaining
bool Parser::remaining_starts_with(std::string_view prefix) const {
    // The byte under the pointer is not part of what is tested. At the end of the input, next is
    // one past the size, and the length check keeps substr from throwing.
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next <= input_.size() && std::string_view(input_).substr(next).starts_with(prefix);
}

// The code point substring from the pointer to the end of the input.
std::string_view Parser::from_pointer() const {
    // The pointer must be between 0 and the input's size. The view refers to input_, so it is for
    // immediate use.
    return std::string_view(input_).substr(static_cast<std::size_t>(pointer_));
}

// Scheme changes go through here so that url_is_special_ stays in step with the scheme. A direct
// write to scheme_ would leave backslash handling and the choice of query encode set on the old
// value.
void Parser::set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    url_is_special_ = is_special_scheme(url_.scheme_);
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void Parser::shorten_path() {
    // 1. The callers never reach here with an opaque path.
    // 2.
    auto& path = url_.path_segments_;
    // 3.
    if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
        return;
    }
    // 4.
    if (!path.empty()) path.pop_back();
}

// Step 9 of the basic URL parser: after each run the pointer moves on by one, until a run
// leaves it on the EOF code point.
bool Parser::run() {
    // A state that steps back from byte n leaves n - 1, and the increment here returns to n, now
    // under the new state. From byte 0 the pointer is briefly -1, which is why it is signed.
    for (;; ++pointer_) {
        switch (run_state()) {
            case Step::Failure:
                return false;
            case Step::Return:
                return true;
            case Step::Continue:
                break;
        }
        if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return true;
    }
}

Parser::Step Parser::run_state() {
    switch (state_) {
        case State::SchemeStart:
            return scheme_start_state();
        case State::Scheme:
            return scheme_state();
        case State::NoScheme:
            return no_scheme_state();
        case State::SpecialRelativeOrAuthority:
            return special_relative_or_authority_state();
        case State::PathOrAuthority:
            return path_or_authority_state();
        case State::Relative:
            return relative_state();
        case State::RelativeSlash:
            return relative_slash_state();
        case State::SpecialAuthoritySlashes:
            return special_authority_slashes_state();
        case State::SpecialAuthorityIgnoreSlashes:
            return special_authority_ignore_slashes_state();
        case State::Authority:
            return authority_state();
        case State::Host:
            return host_state();
        case State::Port:
            return port_state();
        case State::File:
            return file_state();
        case State::FileSlash:
            return file_slash_state();
        case State::FileHost:
            return file_host_state();
        case State::PathStart:
            return path_start_state();
        case State::Path:
            return path_state();
        case State::OpaquePath:
            return opaque_path_state();
        case State::Query:
            return query_state();
        case State::Fragment:
            return fragment_state();
    }
    // Each State value returns from the switch, so this is reached only for a value outside the
    // enum.
    return Step::Failure;
}

// https://url.spec.whatwg.org/#scheme-start-state
Parser::Step Parser::scheme_start_state() {
    if (text::is_ascii_alpha(c())) {
        // 1.
        buffer_.push_back(text::ascii_lowercase(static_cast<char>(c())));
        state_ = State::Scheme;
    } else {
        // 2.  Step 3 needs a state override, and the only one used starts in the path start
        // state.
        state_ = State::NoScheme;
        // The byte is handed on unread. Empty input also comes this way, which lets an empty
        // string resolve against a base.
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#scheme-state
Parser::Step Parser::scheme_state() {
    if (text::is_ascii_alphanumeric(c()) || c() == '+' || c() == '-' || c() == '.') {
        // 1.
        buffer_.push_back(text::ascii_lowercase(static_cast<char>(c())));
    } else if (c() == ':') {
        // 2.  Steps 2.1 and 2.3 are for a state override only.
        // 2.2., 2.4.
        set_scheme(std::move(buffer_));
        // A moved-from string has an unspecified value, so it is cleared before the next state
        // starts collecting in it.
        buffer_.clear();
        // "file" is itself a special scheme, so it has to be tested before the special cases
        // below. A special URL with the base's scheme may still be relative: "http:foo" against an
        // http base resolves like "foo".
        if (url_.scheme_ == "file") {
            // 2.5.2.
            state_ = State::File;
        } else if (url_is_special_ && base_ != nullptr && base_->scheme_ == url_.scheme_) {
            // 2.6.2.
            state_ = State::SpecialRelativeOrAuthority;
        } else if (url_is_special_) {
            // 2.7.
            state_ = State::SpecialAuthoritySlashes;
        } else if (remaining_starts_with("/")) {
            // 2.8.
            state_ = State::PathOrAuthority;
            // Skips the slash just tested. In "x:/a" the pointer goes from the colon at 1 to 2,
            // and the loop takes it to the "a" at 3, where the next state looks for a second
            // slash.
            ++pointer_;
        } else {
            // 2.9.
            url_.opaque_path_ = std::string();
            // The string set above must exist first, even if it stays empty, because
            // opaque_path_state dereferences it at once.
            state_ = State::OpaquePath;
        }
    } else {
        // 3.  Step 4 is for a state override only.
        buffer_.clear();
        // What looked like a scheme was not one: in "foo/bar" the slash ends the attempt, and
        // "foo" is read again as the start of a relative reference.
        state_ = State::NoScheme;
        // Start over from the first code point: the loop's increment brings the pointer to 0.
        pointer_ = -1;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#no-scheme-state
Parser::Step Parser::no_scheme_state() {
    // 1.
    if (base_ == nullptr || (base_->has_opaque_path() && c() != '#')) return Step::Failure;
    // A base with an opaque path has no segments to resolve against, so a reference that begins
    // with "#" is the one kind it accepts. The "#" is used up here, and the base's path and query
    // are kept whole.
    if (base_->has_opaque_path() && c() == '#') {
        // 2.
        set_scheme(base_->scheme_);
        url_.opaque_path_ = base_->opaque_path_;
        url_.query_ = base_->query_;
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (base_->scheme_ != "file") {
        // 3.
        state_ = State::Relative;
        // The relative state must see this first byte, since it decides which of the base's parts
        // survive.
        --pointer_;
    } else {
        // 4.
        state_ = State::File;
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#special-relative-or-authority-state
Parser::Step Parser::special_relative_or_authority_state() {
    // Both slashes must be present for a new authority. With "http:/x" and an http base, the slash
    // is given back and the input resolves as the relative "/x".
    if (c() == '/' && remaining_starts_with("/")) {
        // 1.
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
    } else {
        // 2.
        state_ = State::Relative;
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#path-or-authority-state
Parser::Step Parser::path_or_authority_state() {
    if (c() == '/') {
        // 1.
        state_ = State::Authority;
    } else {
        // 2.
        state_ = State::Path;
        // After a single slash there is no authority, so host_ stays unset and this byte begins
        // the first path segment.
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#relative-state
Parser::Step Parser::relative_state() {
    // 1. The no scheme state comes here only for a base whose scheme is not "file".
    // 2.
    set_scheme(base_->scheme_);
    // In a special URL a backslash counts as a slash. The scheme has to be copied first, as that
    // is what sets url_is_special_ for this test.
    if (c() == '/' || (url_is_special_ && c() == '\\')) {
        // 3. and 4.
        state_ = State::RelativeSlash;
    } else {
        // 5.1.
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
        url_.path_segments_ = base_->path_segments_;
        url_.query_ = base_->query_;
        if (c() == '?') {
            // 5.2.
            url_.query_ = std::string();
            state_ = State::Query;
        } else if (c() == '#') {
            // 5.3.
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        } else if (c() != end_of_input) {
            // 5.4.1.
            url_.query_.reset();
            // 5.4.2.
            shorten_path();
            // 5.4.3.
            state_ = State::Path;
            --pointer_;
        }
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#relative-slash-state
Parser::Step Parser::relative_slash_state() {
    // A second slash means that the reference brings its own authority, so nothing but the scheme
    // is taken from the base.
    if (url_is_special_ && (c() == '/' || c() == '\\')) {
        // 1.2.
        state_ = State::SpecialAuthorityIgnoreSlashes;
    } else if (c() == '/') {
        // 2.
        state_ = State::Authority;
    } else {
        // 3.
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
        state_ = State::Path;
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#special-authority-slashes-state
Parser::Step Parser::special_authority_slashes_state() {
    // Both branches lead to the same state and differ only in the pointer. The first passes over
    // the two slashes, while the second gives the byte back, so "http:h" still has "h" as its
    // host.
    if (c() == '/' && remaining_starts_with("/")) {
        // 1.
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
    } else {
        // 2.
        state_ = State::SpecialAuthorityIgnoreSlashes;
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
Parser::Step Parser::special_authority_ignore_slashes_state() {
    // 1.  Step 2 only reports a validation error.
    if (c() != '/' && c() != '\\') {
        state_ = State::Authority;
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#authority-state
Parser::Step Parser::authority_state() {
    // Text before an "@" is credentials, but more "@" signs may follow, so each one is handled as
    // it comes. For "u:a@b@h" the first gives username "u" and password "a". The second puts "%40"
    // before the buffered "b", making the password "a%40b", and "h" is left for the host.
    if (c() == '@') {
        // 1.2.
        if (at_sign_seen_) buffer_.insert(0, "%40");
        // 1.3.
        at_sign_seen_ = true;
        // 1.4.  Byte by byte rather than code point by code point: every byte of a non-ASCII
        // code point is in the userinfo set, so the encoded bytes are the same.
        for (const char code_point : buffer_) {
            // 1.4.1.
            if (code_point == ':' && !password_token_seen_) {
                // Only the first colon separates the two parts. The flag stays set across later
                // "@" signs, so further colons are encoded into the password.
                password_token_seen_ = true;
                continue;
            }
            // 1.4.2. to 1.4.4.
            auto& target = password_token_seen_ ? url_.password_ : url_.username_;
            utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::Userinfo,
                                target);
        }
        // 1.5.
        buffer_.clear();
    } else if (c() == end_of_input || c() == '/' || c() == '?' || c() == '#' ||
               (url_is_special_ && c() == '\\')) {
        // 2.1.
        if (at_sign_seen_ && buffer_.empty()) return Step::Failure;
        // 2.2.  The pointer counts bytes, so the buffer's length in bytes is the distance.
        pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::Host;
    } else {
        // 3.
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#host-state (the hostname state is reached only with a state
// override, so steps 1, 2.2, 3.2 and 3.6 are left out).
Parser::Step Parser::host_state() {
    // Colons inside brackets belong to an IPv6 address: in "[::1]:80" only the one after "]"
    // starts the port. The other delimiters below end the host even inside brackets.
    if (c() == ':' && !inside_brackets_) {
        // 2.1.
        if (buffer_.empty()) return Step::Failure;
        // 2.3., 2.4.
        auto host = parse_host(buffer_, !url_is_special_);
        if (!host) return Step::Failure;
        // 2.5.
        url_.host_ = std::move(host);
        buffer_.clear();
        state_ = State::Port;
    } else if (c() == end_of_input || c() == '/' || c() == '?' || c() == '#' ||
               (url_is_special_ && c() == '\\')) {
        // 3.
        --pointer_;
        // 3.1.
        if (url_is_special_ && buffer_.empty()) return Step::Failure;
        // 3.3., 3.4.
        auto host = parse_host(buffer_, !url_is_special_);
        // The second argument is true for a URL that is not special, which has its host parsed by
        // the Standard's opaque-host rules. The Url's host is assigned only after this check.
        if (!host) return Step::Failure;
        // 3.5.
        url_.host_ = std::move(host);
        buffer_.clear();
        state_ = State::PathStart;
    } else {
        // 4.1.
        if (c() == '[') inside_brackets_ = true;
        // 4.2.
        if (c() == ']') inside_brackets_ = false;
        // 4.3.
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#port-state (steps 2.1.5 and 2.2 are for a state override only).
Parser::Step Parser::port_state() {
    if (text::is_ascii_digit(c())) {
        // 1.
        buffer_.push_back(static_cast<char>(c()));
    } else if (c() == end_of_input || c() == '/' || c() == '?' || c() == '#' ||
               (url_is_special_ && c() == '\\')) {
        // 2.1.
        if (!buffer_.empty()) {
            // 2.1.1., 2.1.2. together: the value is checked as it is built, so that a long run
            // of digits cannot overflow.
            std::uint32_t port = 0;
            for (const char digit : buffer_) {
                // The check on each digit keeps port at or below 65535 before the next
                // multiplication, so the largest value formed is 655359, well within 32 bits. For
                // "65536", 6553 * 10 + 6 exceeds the limit and fails, while leading zeros do no
                // harm.
                port = port * 10 + static_cast<std::uint32_t>(digit - '0');
                if (port > 0xFFFF) return Step::Failure;
            }
            // 2.1.3.
            const auto value = static_cast<std::uint16_t>(port);
            if (value == default_port(url_.scheme_)) {
                url_.port_.reset();
            } else {
                url_.port_ = value;
            }
            // 2.1.4.
            buffer_.clear();
        }
        // 2.3.
        state_ = State::PathStart;
        --pointer_;
    } else {
        // 3.
        return Step::Failure;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#file-state
Parser::Step Parser::file_state() {
    // 1.
    set_scheme("file");
    // 2.
    url_.host_ = std::string();
    // The host was set to an empty string just above, so a file URL has a host, though an empty
    // one, even when no later step supplies it.
    if (c() == '/' || c() == '\\') {
        // 3.2.
        state_ = State::FileSlash;
    } else if (base_ != nullptr && base_->scheme_ == "file") {
        // 4.1.
        url_.host_ = base_->host_;
        url_.path_segments_ = base_->path_segments_;
        url_.query_ = base_->query_;
        if (c() == '?') {
            // 4.2.
            url_.query_ = std::string();
            state_ = State::Query;
        } else if (c() == '#') {
            // 4.3.
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        } else if (c() != end_of_input) {
            // 4.4.1.
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(from_pointer())) {
                // 4.4.2.
                shorten_path();
            } else {
                // 4.4.3.2.
                url_.path_segments_.clear();
            }
            // 4.4.4.
            state_ = State::Path;
            --pointer_;
        }
    } else {
        // 5.
        state_ = State::Path;
        // Without a file base there is nothing to inherit, so "file:x" becomes the path "/x" with
        // an empty host.
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#file-slash-state
Parser::Step Parser::file_slash_state() {
    if (c() == '/' || c() == '\\') {
        // 1.2.
        state_ = State::FileHost;
    } else {
        // 2.1.
        if (base_ != nullptr && base_->scheme_ == "file") {
            // 2.1.1.
            url_.host_ = base_->host_;
            // 2.1.2.
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                !base_->path_segments_.empty() &&
                is_normalized_windows_drive_letter(base_->path_segments_[0])) {
                url_.path_segments_.push_back(base_->path_segments_[0]);
            }
        }
        // 2.2.
        state_ = State::Path;
        --pointer_;
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#file-host-state (steps 1.2.2 and 1.3.5 are for a state override
// only, and no state override reaches this state).
Parser::Step Parser::file_host_state() {
    // A colon does not end the host here, as file URLs have no port, and that lets "C:" collect
    // whole and be recognised as a drive letter below.
    if (c() == end_of_input || c() == '/' || c() == '\\' || c() == '?' || c() == '#') {
        // 1.
        --pointer_;
        if (is_windows_drive_letter(buffer_)) {
            // 1.1.  The buffer is kept: the path state takes it as the drive letter.
            state_ = State::Path;
        } else if (buffer_.empty()) {
            // 1.2.1.
            url_.host_ = std::string();
            // 1.2.3.
            state_ = State::PathStart;
        } else {
            // 1.3.1., 1.3.2.
            auto host = parse_host(buffer_, !url_is_special_);
            if (!host) return Step::Failure;
            // 1.3.3.
            if (*host == "localhost") host = std::string();
            // 1.3.4.
            url_.host_ = std::move(host);
            // 1.3.6.
            buffer_.clear();
            state_ = State::PathStart;
        }
    } else {
        // 2.
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#path-start-state
Parser::Step Parser::path_start_state() {
    if (url_is_special_) {
        // 1.2.
        state_ = State::Path;
        // 1.3.
        if (c() != '/' && c() != '\\') --pointer_;
    } else if (!state_override_ && c() == '?') {
        // 2.
        url_.query_ = std::string();
        state_ = State::Query;
    } else if (!state_override_ && c() == '#') {
        // 3.
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (c() != end_of_input) {
        // 4.1.
        state_ = State::Path;
        // 4.2.
        if (c() != '/') --pointer_;
    } else if (state_override_ && !url_.host_) {
        // 5.
        url_.path_segments_.emplace_back();
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#path-state
Parser::Step Parser::path_state() {
    const bool slash = c() == '/' || (url_is_special_ && c() == '\\');
    // A segment is finished at each slash and at the end of the path. When a dot segment comes
    // last, an empty segment is added to keep the trailing slash: "/a/b/.." becomes "a" and "", or
    // "/a/". In the middle it adds nothing, so "/a/./b" is "a" and "b".
    if (c() == end_of_input || slash || (!state_override_ && (c() == '?' || c() == '#'))) {
        // 1.
        if (is_double_dot_segment(buffer_)) {
            // 1.2.1.
            shorten_path();
            // 1.2.2.
            if (!slash) url_.path_segments_.emplace_back();
        } else if (is_single_dot_segment(buffer_) && !slash) {
            // 1.3.
            url_.path_segments_.emplace_back();
        } else if (!is_single_dot_segment(buffer_)) {
            // 1.4.1.
            if (url_.scheme_ == "file" && url_.path_segments_.empty() &&
                is_windows_drive_letter(buffer_)) {
                // Only the first segment of a file URL can be a drive letter, and "C|" is stored
                // as "C:", the form that shorten_path and file_slash_state look for.
                buffer_[1] = ':';
            }
            // 1.4.2.
            url_.path_segments_.push_back(std::move(buffer_));
        }
        // 1.5.
        buffer_.clear();
        if (c() == '?') {
            // 1.6.
            url_.query_ = std::string();
            state_ = State::Query;
        }
        if (c() == '#') {
            // 1.7.
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        }
    } else {
        // 2.3.
        const char code_point = static_cast<char>(c());
        // The buffer holds text that is already encoded, which is why segments are moved into the
        // path unchanged. Under the pathname setter "?" and "#" come here as well and are stored
        // as "%3F" and "%23".
        utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::Path, buffer_);
    }
    return Step::Continue;
}

// The opaque path state, https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
Parser::Step Parser::opaque_path_state() {
    // The optional must hold a string here. scheme_state sees to that before it selects this
    // state.
    auto& path = *url_.opaque_path_;
    if (c() == '?') {
        // 1.
        url_.query_ = std::string();
        state_ = State::Query;
    } else if (c() == '#') {
        // 2.
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (c() == ' ') {
        // 3.2., 3.3.  A space right before the query or fragment is encoded, so that the path
        // never ends in a space that a later serialisation would lose.
        if (remaining_starts_with("?") || remaining_starts_with("#")) {
            // Only the last space of a run is encoded, so "x:a  ?q" keeps one plain space and then
            // has "%20". Spaces at the very end of the input were trimmed before parsing.
            path.append("%20");
        } else {
            path.push_back(' ');
        }
    } else if (c() != end_of_input) {
        // 4.3.
        const char code_point = static_cast<char>(c());
        utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::C0Control, path);
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#query-state (step 1 does nothing: the encoding is always UTF-8;
// and no state override reaches this state, so step 2 does not look at one).
Parser::Step Parser::query_state() {
    // The query is collected raw and encoded in one go when it ends. A further "?" is ordinary
    // text and does not start a new query.
    if (c() == '#' || c() == end_of_input) {
        // 2.1., 2.2.
        const auto set = url_is_special_ ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
        // The set depends on the scheme because special URLs also encode the apostrophe. The
        // result is appended to the string that was put in query_ when this state was chosen.
        utf8_percent_encode(buffer_, set, *url_.query_);
        // 2.3.
        buffer_.clear();
        if (c() == '#') {
            // 2.4.
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        }
    } else if (c() != end_of_input) {
        // 3.3.
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

// https://url.spec.whatwg.org/#fragment-state
Parser::Step Parser::fragment_state() {
    // Nothing ends a fragment but the end of the input, so a second "#" is added as part of it.
    if (c() != end_of_input) {
        // 1.3.
        const char code_point = static_cast<char>(c());
        utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::Fragment,
                            *url_.fragment_);
    }
    return Step::Continue;
}

}  // namespace tallowmere::url
