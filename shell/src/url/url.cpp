#include "url/url.h"

#include "url/parser.h"
#include "url/scheme.h"

namespace tallowmere::url {

namespace {

bool has_tuple_origin(std::string_view scheme) {
    return scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" ||
           scheme == "wss";
}

}  // namespace

bool Url::is_special() const {
    return is_special_scheme(scheme_);
}

std::string Url::path() const {
    if (opaque_path_) return *opaque_path_;
    std::string output;
    for (const auto& segment : path_segments_) {
        output.push_back('/');
        output.append(segment);
    }
    return output;
}

std::string Url::href() const {
    std::string output = scheme_ + ":";
    if (host_) {
        output.append("//");
        if (!username_.empty() || !password_.empty()) {
            output.append(username_);
            if (!password_.empty()) output.append(":").append(password_);
            output.push_back('@');
        }
        output.append(*host_);
        if (port_) output.append(":").append(std::to_string(*port_));
    }
    // Keeps a path that starts with an empty segment from reading as a host on the next parse.
    if (!host_ && !opaque_path_ && path_segments_.size() > 1 && path_segments_[0].empty()) {
        output.append("/.");
    }
    output.append(path());
    if (query_) output.append("?").append(*query_);
    if (fragment_) output.append("#").append(*fragment_);
    return output;
}

std::string Url::origin() const {
    if (scheme_ == "blob") {
        // A blob URL's origin is that of the URL in its path, for http and https; a file
        // URL's origin is opaque.
        const auto path_url = parse(path());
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

std::string Url::protocol() const {
    return scheme_ + ":";
}

std::string Url::host_and_port() const {
    if (!host_) return {};
    if (!port_) return *host_;
    return *host_ + ":" + std::to_string(*port_);
}

std::string Url::hostname() const {
    return host_.value_or("");
}

std::string Url::port_string() const {
    return port_ ? std::to_string(*port_) : std::string();
}

std::string Url::pathname() const {
    return path();
}

std::string Url::search() const {
    if (!query_ || query_->empty()) return {};
    return "?" + *query_;
}

std::string Url::hash() const {
    if (!fragment_ || fragment_->empty()) return {};
    return "#" + *fragment_;
}

void Url::set_pathname(std::string_view input) {
    Parser::set_pathname(*this, input);
}

std::optional<Url> parse(std::string_view input, const Url* base) {
    return Parser::basic_parse(input, base);
}

}  // namespace tallowmere::url
