#include "pages/page_crash.h"

#include <algorithm>
#include <string>

#include "policy/policy.h"
#include "url/url.h"
#include "windows/assets.h"

namespace tallowmere {
namespace {

// The page stopped working twice in a row: a restart must not open it again, nor may a later
// load of it in this run be remembered.
void forget_page(App& app, std::string_view url) {
    const auto parsed = url::parse(url);
    if (!parsed) return;
    const auto remembered = rememberable_url(*parsed);
    if (!remembered) return;
    app.state.crashes.broken_pages.insert(*remembered);
    if (last_url(app.state) == *remembered) set_last_url(app.state, default_start_url());
}

}  // namespace

std::chrono::seconds stopped_page_wait(int count) {
    std::chrono::seconds wait = stopped_page_first_wait;
    for (int i = 1; i < count && wait < stopped_page_longest_wait; ++i) wait *= 2;
    return std::min(wait, stopped_page_longest_wait);
}

void handle_page_crashed(App& app, std::string_view label, std::string_view url) {
    const auto now = app.platform.now();
    WindowRecord& record = window_record(app.state, label);
    const bool repeated =
        record.last_crash_reload && now - *record.last_crash_reload < page_crash_repeat_limit;
    // The launch page, which is tiny and the shell's own, gets a reload of its own should its
    // process end too, and keeps its way back to the page.
    const auto parsed = url::parse(url);
    const bool own_page = parsed && is_internal_url(*parsed);
    const auto& run = record.crash_run;
    const bool in_run = !own_page && run &&
                        now - run->last < stopped_page_wait(run->count) + page_crash_repeat_limit;
    if (!repeated && !in_run) {
        record.last_crash_reload = now;
        app.platform.reload(label);
        return;
    }
    record.last_crash_reload.reset();
    if (own_page) {
        app.platform.navigate(label, offline_page_for(url));
        return;
    }
    const int count = in_run ? record.crash_run->count + 1 : 1;
    record.crash_run = WindowRecord::CrashRun{count, now};
    forget_page(app, url);
    app.platform.navigate(label, stopped_page_for(url, stopped_page_wait(count)));
}

bool is_broken_page(const AppState& state, std::string_view remembered_url) {
    return state.crashes.broken_pages.contains(std::string(remembered_url));
}

}  // namespace tallowmere
