#include "desktop/open_external.h"

#include <optional>
#include <string>
#include <utility>

#include "desktop/notification_posting.h"
#include "text/ascii.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace tallowmere {
namespace {

// A URL longer than this is cut in the notification: the start names the site or address.
constexpr std::size_t shown_url_limit = 200;

// The URL as the notification names it; a URL the shell hands over is ASCII, so a cut between
// bytes is a cut between characters.
std::string shown_url(std::string_view url) {
    if (url.size() <= shown_url_limit) return std::string(url);
    return std::string(url.substr(0, shown_url_limit)) + "\u2026";
}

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

UnopenedLinkMessage unopened_link_message(std::string_view url) {
    const auto parsed = url::parse(url);
    const std::string scheme = parsed ? parsed->scheme() : "";
    UnopenedLinkMessage message;
    if (scheme == "http" || scheme == "https") {
        message.title = "No web browser to open the link";
        message.body = "No web browser is set up to open " + shown_url(url) +
                       ". Choose a default web browser in your desktop's settings.";
    } else if (scheme == "mailto") {
        message.title = "No mail app to write the message";
        message.body = "No mail app is set up to open " + shown_url(url) +
                       ". Choose a default mail app in your desktop's settings.";
    } else {
        message.title = "No app to open the link";
        message.body = "No app is set up to open " + shown_url(url) + ".";
    }
    return message;
}

void open_external(App& app, std::string_view url) {
    std::string handed_over = external_url(url);
    app.platform.open_external(handed_over, [&app, handed_over](bool opened) {
        if (opened) return;
        const auto message = unopened_link_message(handed_over);
        post_notification(app, message.title, message.body);
    });
}

}  // namespace tallowmere
