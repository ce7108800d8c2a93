#include "desktop/open_external.h"

#include <optional>
#include <string>
#include <utility>

#include "text/ascii.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace tallowmere {
namespace {

// Some mail clients attach the local file a mailto: link names in these parameters.
bool is_attachment_parameter(std::string_view pair) {
    const std::string name =
        text::ascii_lowercase(url::percent_decode(pair.substr(0, pair.find('='))));
    return name == "attach" || name == "attachment";
}

// The query without its attachment parameters, the others as they were; nothing when none is
// left.
std::optional<std::string> without_attachments(std::string_view query) {
    std::string kept;
    while (true) {
        const auto end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        if (!is_attachment_parameter(pair)) {
            if (!kept.empty()) kept += '&';
            kept += pair;
        }
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    if (kept.empty()) return std::nullopt;
    return kept;
}

}  // namespace

std::string external_url(std::string_view url) {
    auto parsed = url::parse(url);
    if (!parsed || parsed->scheme() != "mailto" || !parsed->query()) return std::string(url);
    auto kept = without_attachments(*parsed->query());
    if (kept == parsed->query()) return std::string(url);
    parsed->set_query(std::move(kept));
    return parsed->href();
}

void open_external(App& app, std::string_view url) {
    app.platform.open_external(external_url(url));
}

}  // namespace tallowmere
