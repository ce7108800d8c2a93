// The basic URL parser: the Standard's state machine, one member function per state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace tallowmere::url {

class Parser {
public:
    enum class State {
        SchemeStart,
        Scheme,
        NoScheme,
        SpecialRelativeOrAuthority,
        PathOrAuthority,
        Relative,
        RelativeSlash,
        SpecialAuthoritySlashes,
        SpecialAuthorityIgnoreSlashes,
        Authority,
        Host,
        Port,
        File,
        FileSlash,
        FileHost,
        PathStart,
        Path,
        OpaquePath,
        Query,
        Fragment,
    };

    // The basic URL parser without a URL or state override: a new URL, or nothing on failure.
    static std::optional<Url> basic_parse(std::string_view input, const Url* base);

    // The pathname setter: runs the parser on the URL with the path start state as override.
    // That override is the only one this code base uses, so only the path start and path
    // states, the ones it reaches, carry the Standard's state-override steps; the other
    // states' override-only steps and the hostname state are left out.
    static void set_pathname(Url& url, std::string_view input);

private:
    enum class Step { Continue, Failure, Return };

    Parser(std::string input, const Url* base, Url& url, std::optional<State> state_override,
           State state);

    bool run();
    Step run_state();

    Step scheme_start_state();
    Step scheme_state();
    Step no_scheme_state();
    Step special_relative_or_authority_state();
    Step path_or_authority_state();
    Step relative_state();
    Step relative_slash_state();
    Step special_authority_slashes_state();
    Step special_authority_ignore_slashes_state();
    Step authority_state();
    Step host_state();
    Step port_state();
    Step file_state();
    Step file_slash_state();
    Step file_host_state();
    Step path_start_state();
    Step path_state();
    Step opaque_path_state();
    Step query_state();
    Step fragment_state();

    static constexpr int end_of_input = -1;
    // The code point the pointer points to, one byte of UTF-8 at a time: every decision the
    // state machine takes is about ASCII, and a non-ASCII code point is always
    // percent-encoded, which gives the same bytes whether it is encoded whole or byte by byte.
    int c() const;
    bool remaining_starts_with(std::string_view prefix) const;
    std::string_view from_pointer() const;

    void set_scheme(std::string scheme);
    void shorten_path();

    std::string input_;
    const Url* base_;
    Url& url_;
    std::optional<State> state_override_;
    State state_;
    bool url_is_special_ = false;
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool inside_brackets_ = false;
    bool password_token_seen_ = false;
    std::ptrdiff_t pointer_ = 0;
};

}  // namespace tallowmere::url
