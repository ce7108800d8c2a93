#include "pages/device_access.h"

#include <utility>
#include <vector>

#include "build_settings.h"
#include "policy/policy.h"
#include "state/data_paths.h"
#include "state/device_access_file.h"
#include "url/url.h"

namespace tallowmere {

namespace {

// The answers in the file; a file beyond the state files' bounds is said once per reading.
DeviceAnswers load_answers(App& app, const std::filesystem::path& file) {
    std::string warning;
    DeviceAnswers answers = load_device_answers(file, &warning);
    if (!warning.empty()) app.platform.warn(warning);
    return answers;
}

std::optional<bool> remembered(App& app, const std::optional<std::filesystem::path>& file,
                               const std::string& host) {
    if (!file) return std::nullopt;
    const DeviceAnswers answers = load_answers(app, *file);
    const auto answer = answers.microphone.find(host);
    if (answer == answers.microphone.end()) return std::nullopt;
    return answer->second;
}

// The file is read again at the answer, so that answers given meanwhile for other hosts stay.
void remember(App& app, const std::optional<std::filesystem::path>& file, const std::string& host,
              bool allowed) {
    if (!file) return;
    DeviceAnswers answers = load_answers(app, *file);
    answers.microphone[host] = allowed;
    save_device_answers(*file, answers);
}

}  // namespace

Question microphone_question(std::string_view host) {
    const std::string name(host);
    return {"Allow " + name + " to use the microphone?",
            std::string(settings::product_name) + " remembers your answer for " + name + ".",
            "Allow", "Don\u2019t Allow"};
}

void handle_permission_request(App& app, std::string_view label, DeviceRequest request,
                               std::function<void(bool)> answer) {
    // Answers are kept by host: only the service's pages over https on the default port may
    // have the microphone, so a host stands for one origin.  The same pages read the clipboard
    // for their paste buttons, which the engine lets a script do only after the user's click.
    // The view's own address already names a navigation as soon as it begins, so the record's
    // committed page is the one that asks.  A cross-origin sub-frame gets a device only when the
    // top page delegates it, which makes the top page's origin the one that answers for it.
    const WindowRecord* record = find_window_record(app.state, label);
    const auto page = url::parse(record != nullptr ? record->committed : std::string_view{});
    const bool service_page =
        page && is_app_url(*page) && page->scheme() == "https" && page->host() && !page->port();
    if (request == DeviceRequest::clipboard) {
        answer(service_page);
        return;
    }
    if (request != DeviceRequest::microphone || !service_page) {
        answer(false);
        return;
    }
    const std::string host = *page->host();
    const auto file = device_access_path(app.state);
    if (const auto known = remembered(app, file, host)) {
        answer(*known);
        return;
    }
    // One question per host at a time: a second page asking meanwhile gets the same answer.
    auto& waiting = app.state.device_questions.microphone[host];
    waiting.push_back({std::string(label), std::move(answer)});
    if (waiting.size() > 1) return;
    app.platform.ask_user(label, microphone_question(host),
                          [&app, host, file](std::optional<bool> choice) {
                              // Closing the dialog is no answer: the next request asks again.
                              if (choice) remember(app, file, host, *choice);
                              auto node = app.state.device_questions.microphone.extract(host);
                              if (node.empty()) return;
                              for (auto& waiter : node.mapped())
                                  waiter.answer(choice.value_or(false));
                          });
}

void drop_device_requests(App& app, std::string_view label) {
    for (auto& [host, waiting] : app.state.device_questions.microphone) {
        std::erase_if(waiting, [&](AppState::DeviceQuestions::Waiting& waiter) {
            if (waiter.label != label) return false;
            waiter.answer(false);
            return true;
        });
    }
}

}  // namespace tallowmere
