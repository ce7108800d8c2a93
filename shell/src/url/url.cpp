#include "url/url.h"

#include "url/parser.h"
#include "url/scheme.h"

namespace tallowmere::url {

namespace {

// The schemes whose origin is a tuple origin; "file" is left opaque, as the Standard advises
// when in doubt.
bool has_tuple_origin(std::string_view scheme) {
    return scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
           scheme == "wss";
}

}  // namespace

// https://url.spec.whatwg.org/#is-special
bool Url::is_special() const {
    return is_special_scheme(scheme_);
}

// https://url.spec.whatwg.org/#url-path-serializer
std::string Url::path() const {
    // 1.
    if (opaque_path_) return *opaque_path_;
    // 2.
    std::string output;
    // 3.
    for (const auto& segment : path_segments_) {
        output.push_back('/');
        output.append(segment);
    }
    // 4.
    return output;
}

// https://url.spec.whatwg.org/#concept-url-serializer with exclude fragment false; the href
// getter, https://url.spec.whatwg.org/#dom-url-href
std::string Url::href() const {
    // 1.
    std::string output = scheme_ + ":";
    // 2.
    if (host_) {
        // 2.1.
        output.append("//");
        // 2.2.
        if (!username_.empty() || !password_.empty()) {
            // 2.2.1.
            output.append(username_);
            // 2.2.2.
            if (!password_.empty()) output.append(":").append(password_);
            // 2.2.3.
            output.push_back('@');
        }
        // 2.3.  The host is kept serialised.
        output.append(*host_);
        // 2.4.
        if (port_) output.append(":").append(std::to_string(*port_));
    }
    // 3.  Keeps a path that starts with an empty segment from reading as a host on the next
    // parse.
    if (!host_ && !opaque_path_ && path_segments_.size() > 1 && path_segments_[0].empty()) {
        output.append("/.");
    }
    // 4.
    output.append(path());
    // 5.
    if (query_) output.append("?").append(*query_);
    // 6.
    if (fragment_) output.append("#").append(*fragment_);
    // 7.
    return output;
}

// https://url.spec.whatwg.org/#concept-url-origin, serialised as the origin getter does
// (https://url.spec.whatwg.org/#dom-url-origin): an opaque origin is "null".
std::string Url::origin() const {
    if (scheme_ == "blob") {
        // Step 1 needs a blob URL entry, which this code base never has.
        // 2.
        const auto path_url = parse(path());
        // 3. to 5.  The Standard also takes a "file" path URL's origin, but that is opaque
        // here, the same answer as step 5 gives.
        if (path_url && (path_url->scheme_ == "http" || path_url->scheme_ == "https")) {
            return path_url->origin();
        }
        return "null";
    }
    if (!has_tuple_origin(scheme_)) return "null";
    std::string output = scheme_ + "://" + host_.value_or("");
    if (port_) output.append(":").append(std::to_string(*port_));
    return output;
}

// https://url.spec.whatwg.org/#dom-url-protocol
std::string Url::protocol() const {
    return scheme_ + ":";
}

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host_and_port() const {
    // 2.
    if (!host_) return {};
    // 3.
    if (!port_) return *host_;
    // 4.
    return *host_ + ":" + std::to_string(*port_);
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string Url::hostname() const {
    return host_.value_or("");
}

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port_string() const {
    return port_ ? std::to_string(*port_) : std::string();
}

// https://url.spec.whatwg.org/#dom-url-pathname
std::string Url::pathname() const {
    return path();
}

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const {
    // 1.
    if (!query_ || query_->empty()) return {};
    // 2.
    return "?" + *query_;
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const {
    // 1.
    if (!fragment_ || fragment_->empty()) return {};
    // 2.
    return "#" + *fragment_;
}

// https://url.spec.whatwg.org/#dom-url-pathname (the setter's steps are in the parser).
void Url::set_pathname(std::string_view input) {
    Parser::set_pathname(*this, input);
}

// https://url.spec.whatwg.org/#concept-basic-url-parser
std::optional<Url> parse(std::string_view input, const Url* base) {
    return Parser::basic_parse(input, base);
}

}  // namespace tallowmere::url
