#include "pages/device_access.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "build_settings.h"
#include "policy/policy.h"
#include "state/file_replace.h"
#include "url/url.h"

namespace tallowmere {

namespace {

constexpr std::string_view microphone_key = "microphone";

std::optional<std::filesystem::path> answers_file(App& app) {
    const auto dir = app.platform.data_dir();
    if (!dir) return std::nullopt;
    return *dir / device_access_file_name;
}

// The file's record; an empty one when it is missing or not an object, so that a damaged file
// costs the user a question, never a device.
nlohmann::json read_answers(const std::optional<std::filesystem::path>& file) {
    if (file) {
        if (auto bytes = read_small_file(*file)) {
            nlohmann::json record = nlohmann::json::parse(*bytes, nullptr, false);
            if (record.is_object()) return record;
        }
    }
    return nlohmann::json::object();
}

std::optional<bool> remembered(const std::optional<std::filesystem::path>& file,
                               const std::string& host) {
    const nlohmann::json record = read_answers(file);
    const auto kind = record.find(microphone_key);
    if (kind == record.end() || !kind->is_object()) return std::nullopt;
    const auto answer = kind->find(host);
    if (answer == kind->end() || !answer->is_boolean()) return std::nullopt;
    return answer->get<bool>();
}

void remember(const std::optional<std::filesystem::path>& file, const std::string& host,
              bool allowed) {
    if (!file) return;
    nlohmann::json record = read_answers(file);
    nlohmann::json& kind = record[std::string(microphone_key)];
    if (!kind.is_object()) kind = nlohmann::json::object();
    kind[host] = allowed;
    replace_file(*file, record.dump(2) + "\n");
}

}  // namespace

Question microphone_question(std::string_view host) {
    const std::string name(host);
    return {"Allow " + name + " to use the microphone?",
            std::string(settings::product_name) + " remembers your answer for " + name + ".",
            "Allow", "Don\u2019t Allow"};
}

void handle_permission_request(App& app, std::string_view label, std::string_view page_url,
                               DeviceRequest request, std::function<void(bool)> answer) {
    const auto page = url::parse(page_url);
    if (request != DeviceRequest::microphone || !page || !is_app_url(*page) || !page->host()) {
        answer(false);
        return;
    }
    const std::string host = *page->host();
    const auto file = answers_file(app);
    if (const auto known = remembered(file, host)) {
        answer(*known);
        return;
    }
    // One question per host at a time: a second page asking meanwhile gets the same answer.
    auto& waiting = app.state.microphone_questions[host];
    waiting.push_back(std::move(answer));
    if (waiting.size() > 1) return;
    app.platform.ask_user(label, microphone_question(host),
                          [&app, host, file](std::optional<bool> choice) {
                              // Closing the dialog is no answer: the next request asks again.
                              if (choice) remember(file, host, *choice);
                              auto node = app.state.microphone_questions.extract(host);
                              if (node.empty()) return;
                              for (auto& waiter : node.mapped()) waiter(choice.value_or(false));
                          });
}

}  // namespace tallowmere
