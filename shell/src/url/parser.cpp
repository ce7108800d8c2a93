#include "url/parser.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "url/host.h"
#include "url/percent_encoding.h"
#include "url/scheme.h"
#include "url/utf8.h"

namespace tallowmere::url {

namespace {

bool is_ascii_alpha(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(int c) {
    return c >= '0' && c <= '9';
}
bool is_ascii_alphanumeric(int c) {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
char ascii_lowercase(int c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}
bool is_c0_control_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}
bool is_ascii_tab_or_newline(char c) {
    return c == '\t' || c == '\n' || c == '\r';
}

bool ascii_case_insensitive_equal(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lowercase(x) == ascii_lowercase(y);
           });
}

bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
    return is_windows_drive_letter(s) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool is_single_dot_segment(std::string_view s) {
    return s == "." || ascii_case_insensitive_equal(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
    return s == ".." || ascii_case_insensitive_equal(s, ".%2e") ||
           ascii_case_insensitive_equal(s, "%2e.") || ascii_case_insensitive_equal(s, "%2e%2e");
}

// Input arrives as bytes; the Standard parses a scalar value string.
std::string to_parser_input(std::string_view input) {
    return is_valid_utf8(input) ? std::string(input) : to_scalar_value_string(input);
}

void remove_ascii_tab_or_newline(std::string& input) {
    input.erase(std::remove_if(input.begin(), input.end(), is_ascii_tab_or_newline), input.end());
}

}  // namespace

std::optional<Url> Parser::basic_parse(std::string_view input, const Url* base) {
    std::string prepared = to_parser_input(input);
    const auto first = std::find_if_not(prepared.begin(), prepared.end(), is_c0_control_or_space);
    const auto last =
        std::find_if_not(prepared.rbegin(), prepared.rend(), is_c0_control_or_space).base();
    prepared = first < last ? std::string(first, last) : std::string();
    remove_ascii_tab_or_newline(prepared);

    Url url;
    Parser parser(std::move(prepared), base, url, std::nullopt, State::SchemeStart);
    if (!parser.run()) return std::nullopt;
    return url;
}

void Parser::set_pathname(Url& url, std::string_view input) {
    if (url.has_opaque_path()) return;
    url.path_segments_.clear();
    std::string prepared = to_parser_input(input);
    remove_ascii_tab_or_newline(prepared);
    Parser parser(std::move(prepared), nullptr, url, State::PathStart, State::PathStart);
    parser.run();
}

Parser::Parser(std::string input, const Url* base, Url& url, std::optional<State> state_override,
               State state)
    : input_(std::move(input)),
      base_(base),
      url_(url),
      state_override_(state_override),
      state_(state),
      url_is_special_(is_special_scheme(url.scheme_)) {}

int Parser::c() const {
    if (pointer_ < 0 || static_cast<std::size_t>(pointer_) >= input_.size()) return kEof;
    return static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)]);
}

bool Parser::remaining_starts_with(std::string_view prefix) const {
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next <= input_.size() && std::string_view(input_).substr(next).starts_with(prefix);
}

std::string_view Parser::from_pointer() const {
    return std::string_view(input_).substr(static_cast<std::size_t>(pointer_));
}

void Parser::set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    url_is_special_ = is_special_scheme(url_.scheme_);
}

// Shortens the URL's path; a file URL keeps a lone normalised drive letter.
void Parser::shorten_path() {
    auto& path = url_.path_segments_;
    if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
        return;
    }
    if (!path.empty()) path.pop_back();
}

bool Parser::run() {
    // After each run the pointer moves on by one, until a run leaves it on the EOF code point.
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
    return Step::Failure;
}

Parser::Step Parser::scheme_start_state() {
    if (is_ascii_alpha(c())) {
        buffer_.push_back(ascii_lowercase(c()));
        state_ = State::Scheme;
    } else {
        state_ = State::NoScheme;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::scheme_state() {
    if (is_ascii_alphanumeric(c()) || c() == '+' || c() == '-' || c() == '.') {
        buffer_.push_back(ascii_lowercase(c()));
    } else if (c() == ':') {
        set_scheme(std::move(buffer_));
        buffer_.clear();
        if (url_.scheme_ == "file") {
            state_ = State::File;
        } else if (url_is_special_ && base_ && base_->scheme_ == url_.scheme_) {
            state_ = State::SpecialRelativeOrAuthority;
        } else if (url_is_special_) {
            state_ = State::SpecialAuthoritySlashes;
        } else if (remaining_starts_with("/")) {
            state_ = State::PathOrAuthority;
            ++pointer_;
        } else {
            url_.opaque_path_ = std::string();
            state_ = State::OpaquePath;
        }
    } else {
        buffer_.clear();
        state_ = State::NoScheme;
        // Start over from the first code point.
        pointer_ = -1;
    }
    return Step::Continue;
}

Parser::Step Parser::no_scheme_state() {
    if (!base_ || (base_->has_opaque_path() && c() != '#')) return Step::Failure;
    if (base_->has_opaque_path() && c() == '#') {
        set_scheme(base_->scheme_);
        url_.opaque_path_ = base_->opaque_path_;
        url_.query_ = base_->query_;
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (base_->scheme_ != "file") {
        state_ = State::Relative;
        --pointer_;
    } else {
        state_ = State::File;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::special_relative_or_authority_state() {
    if (c() == '/' && remaining_starts_with("/")) {
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
    } else {
        state_ = State::Relative;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::path_or_authority_state() {
    if (c() == '/') {
        state_ = State::Authority;
    } else {
        state_ = State::Path;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::relative_state() {
    set_scheme(base_->scheme_);
    if (c() == '/') {
        state_ = State::RelativeSlash;
    } else if (url_is_special_ && c() == '\\') {
        state_ = State::RelativeSlash;
    } else {
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
        url_.path_segments_ = base_->path_segments_;
        url_.query_ = base_->query_;
        if (c() == '?') {
            url_.query_ = std::string();
            state_ = State::Query;
        } else if (c() == '#') {
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        } else if (c() != kEof) {
            url_.query_.reset();
            shorten_path();
            state_ = State::Path;
            --pointer_;
        }
    }
    return Step::Continue;
}

Parser::Step Parser::relative_slash_state() {
    if (url_is_special_ && (c() == '/' || c() == '\\')) {
        state_ = State::SpecialAuthorityIgnoreSlashes;
    } else if (c() == '/') {
        state_ = State::Authority;
    } else {
        url_.username_ = base_->username_;
        url_.password_ = base_->password_;
        url_.host_ = base_->host_;
        url_.port_ = base_->port_;
        state_ = State::Path;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::special_authority_slashes_state() {
    if (c() == '/' && remaining_starts_with("/")) {
        state_ = State::SpecialAuthorityIgnoreSlashes;
        ++pointer_;
    } else {
        state_ = State::SpecialAuthorityIgnoreSlashes;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::special_authority_ignore_slashes_state() {
    if (c() != '/' && c() != '\\') {
        state_ = State::Authority;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::authority_state() {
    if (c() == '@') {
        if (at_sign_seen_) buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        for (const char code_point : buffer_) {
            if (code_point == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            auto& target = password_token_seen_ ? url_.password_ : url_.username_;
            utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::Userinfo,
                                target);
        }
        buffer_.clear();
    } else if (c() == kEof || c() == '/' || c() == '?' || c() == '#' ||
               (url_is_special_ && c() == '\\')) {
        if (at_sign_seen_ && buffer_.empty()) return Step::Failure;
        pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::Host;
    } else {
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

Parser::Step Parser::host_state() {
    if (c() == ':' && !inside_brackets_) {
        if (buffer_.empty()) return Step::Failure;
        auto host = parse_host(buffer_, !url_is_special_);
        if (!host) return Step::Failure;
        url_.host_ = std::move(host);
        buffer_.clear();
        state_ = State::Port;
    } else if (c() == kEof || c() == '/' || c() == '?' || c() == '#' ||
               (url_is_special_ && c() == '\\')) {
        --pointer_;
        if (url_is_special_ && buffer_.empty()) return Step::Failure;
        auto host = parse_host(buffer_, !url_is_special_);
        if (!host) return Step::Failure;
        url_.host_ = std::move(host);
        buffer_.clear();
        state_ = State::PathStart;
    } else {
        if (c() == '[') inside_brackets_ = true;
        if (c() == ']') inside_brackets_ = false;
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

Parser::Step Parser::port_state() {
    if (is_ascii_digit(c())) {
        buffer_.push_back(static_cast<char>(c()));
    } else if (c() == kEof || c() == '/' || c() == '?' || c() == '#' ||
               (url_is_special_ && c() == '\\')) {
        if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (const char digit : buffer_) {
                port = port * 10 + static_cast<std::uint32_t>(digit - '0');
                if (port > 0xFFFF) return Step::Failure;
            }
            const auto value = static_cast<std::uint16_t>(port);
            if (value == default_port(url_.scheme_)) {
                url_.port_.reset();
            } else {
                url_.port_ = value;
            }
            buffer_.clear();
        }
        state_ = State::PathStart;
        --pointer_;
    } else {
        return Step::Failure;
    }
    return Step::Continue;
}

Parser::Step Parser::file_state() {
    set_scheme("file");
    url_.host_ = std::string();
    if (c() == '/' || c() == '\\') {
        state_ = State::FileSlash;
    } else if (base_ && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        url_.path_segments_ = base_->path_segments_;
        url_.query_ = base_->query_;
        if (c() == '?') {
            url_.query_ = std::string();
            state_ = State::Query;
        } else if (c() == '#') {
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        } else if (c() != kEof) {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(from_pointer())) {
                shorten_path();
            } else {
                url_.path_segments_.clear();
            }
            state_ = State::Path;
            --pointer_;
        }
    } else {
        state_ = State::Path;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::file_slash_state() {
    if (c() == '/' || c() == '\\') {
        state_ = State::FileHost;
    } else {
        if (base_ && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                !base_->path_segments_.empty() &&
                is_normalized_windows_drive_letter(base_->path_segments_[0])) {
                url_.path_segments_.push_back(base_->path_segments_[0]);
            }
        }
        state_ = State::Path;
        --pointer_;
    }
    return Step::Continue;
}

Parser::Step Parser::file_host_state() {
    if (c() == kEof || c() == '/' || c() == '\\' || c() == '?' || c() == '#') {
        --pointer_;
        if (is_windows_drive_letter(buffer_)) {
            // The buffer is kept: the path state takes it as the drive letter.
            state_ = State::Path;
        } else if (buffer_.empty()) {
            url_.host_ = std::string();
            state_ = State::PathStart;
        } else {
            auto host = parse_host(buffer_, !url_is_special_);
            if (!host) return Step::Failure;
            if (*host == "localhost") host = std::string();
            url_.host_ = std::move(host);
            buffer_.clear();
            state_ = State::PathStart;
        }
    } else {
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

Parser::Step Parser::path_start_state() {
    if (url_is_special_) {
        state_ = State::Path;
        if (c() != '/' && c() != '\\') --pointer_;
    } else if (!state_override_ && c() == '?') {
        url_.query_ = std::string();
        state_ = State::Query;
    } else if (!state_override_ && c() == '#') {
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (c() != kEof) {
        state_ = State::Path;
        if (c() != '/') --pointer_;
    } else if (state_override_ && !url_.host_) {
        url_.path_segments_.emplace_back();
    }
    return Step::Continue;
}

Parser::Step Parser::path_state() {
    const bool slash = c() == '/' || (url_is_special_ && c() == '\\');
    if (c() == kEof || slash || (!state_override_ && (c() == '?' || c() == '#'))) {
        if (is_double_dot_segment(buffer_)) {
            shorten_path();
            if (!slash) url_.path_segments_.emplace_back();
        } else if (is_single_dot_segment(buffer_) && !slash) {
            url_.path_segments_.emplace_back();
        } else if (!is_single_dot_segment(buffer_)) {
            if (url_.scheme_ == "file" && url_.path_segments_.empty() &&
                is_windows_drive_letter(buffer_)) {
                buffer_[1] = ':';
            }
            url_.path_segments_.push_back(std::move(buffer_));
        }
        buffer_.clear();
        if (c() == '?') {
            url_.query_ = std::string();
            state_ = State::Query;
        }
        if (c() == '#') {
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        }
    } else {
        const char code_point = static_cast<char>(c());
        utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::Path, buffer_);
    }
    return Step::Continue;
}

Parser::Step Parser::opaque_path_state() {
    auto& path = *url_.opaque_path_;
    if (c() == '?') {
        url_.query_ = std::string();
        state_ = State::Query;
    } else if (c() == '#') {
        url_.fragment_ = std::string();
        state_ = State::Fragment;
    } else if (c() == ' ') {
        // A space right before the query or fragment is encoded, so that the path never
        // ends in a space that a later serialisation would lose.
        if (remaining_starts_with("?") || remaining_starts_with("#")) {
            path.append("%20");
        } else {
            path.push_back(' ');
        }
    } else if (c() != kEof) {
        const char code_point = static_cast<char>(c());
        utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::C0Control, path);
    }
    return Step::Continue;
}

Parser::Step Parser::query_state() {
    // Only UTF-8 is used, so the steps for other encodings do not apply.
    if (c() == '#' || c() == kEof) {
        const auto set = url_is_special_ ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
        utf8_percent_encode(buffer_, set, *url_.query_);
        buffer_.clear();
        if (c() == '#') {
            url_.fragment_ = std::string();
            state_ = State::Fragment;
        }
    } else if (c() != kEof) {
        buffer_.push_back(static_cast<char>(c()));
    }
    return Step::Continue;
}

Parser::Step Parser::fragment_state() {
    if (c() != kEof) {
        const char code_point = static_cast<char>(c());
        utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::Fragment,
                            *url_.fragment_);
    }
    return Step::Continue;
}

}  // namespace tallowmere::url
