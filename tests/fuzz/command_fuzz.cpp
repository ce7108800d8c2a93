// libFuzzer target for the command dispatcher: a call as a page can send it.  The input is
// split at its first two newlines into the command's name, the sending page's URL and the
// arguments' JSON text.  Whatever the input: no crash, an answer of "null" (a list of files for
// the dropped-files command) or a non-empty rejection, and a page the permission table refuses
// changes nothing on the platform.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/permissions.h"
#include "support/fake_platform.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::string_view take_line(std::string_view& rest) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string name(take_line(rest));
    const std::string sender(take_line(rest));
    const std::string arguments(rest);

    tallowmere::testing::FakePlatform platform;
    tallowmere::App app{platform, {}};
    platform.add_window("main");
    const auto calls_before = platform.calls.size();

    // The fake prints at once, so every call is answered before dispatch_command returns.
    std::vector<tallowmere::CommandAnswer> answers;
    tallowmere::dispatch_command(
        app, {"main", sender, name, arguments},
        [&](const tallowmere::CommandAnswer& given) { answers.push_back(given); });
    require(answers.size() == 1);
    const auto& answer = answers.front();
    if (!answer.ok)
        require(!answer.text.empty());
    else if (name == "desktop_dropped_files")
        require(answer.text.size() >= 2 && answer.text.front() == '[' && answer.text.back() == ']');
    else
        require(answer.text == "null");
    if (!tallowmere::page_may_call(name, sender)) {
        require(!answer.ok);
        require(platform.calls.size() == calls_before);
        require(platform.notifications.empty() && platform.badges.empty() &&
                platform.opened.empty() && !app.state.persisted.last_url);
    }
    return 0;
}
