#include "state/device_access_file.h"

#include <nlohmann/json.hpp>

#include "state/file_replace.h"
#include "state/state_file_limits.h"

namespace tallowmere {
namespace {

constexpr const char* microphone_key = "microphone";

}  // namespace

std::optional<DeviceAnswers> parse_device_answers(std::string_view bytes) {
    if (beyond_state_file_bounds(bytes)) return std::nullopt;
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    DeviceAnswers answers;
    const auto kind = document.find(microphone_key);
    if (kind != document.end() && kind->is_object()) {
        for (const auto& [host, answer] : kind->items()) {
            if (answer.is_boolean()) answers.microphone.emplace(host, answer.get<bool>());
        }
    }
    return answers;
}

std::string serialize_device_answers(const DeviceAnswers& answers) {
    nlohmann::json kind = nlohmann::json::object();
    for (const auto& [host, allowed] : answers.microphone) kind[host] = allowed;
    return nlohmann::json{{microphone_key, kind}}.dump(2) + "\n";
}

DeviceAnswers load_device_answers(const std::filesystem::path& file, std::string* warning) {
    const auto bytes = read_small_file(file, state_file_max_bytes);
    if (!bytes) return {};
    if (const auto reason = beyond_state_file_bounds(*bytes)) {
        if (warning != nullptr)
            *warning = ignored_state_file_warning(file.filename().string(), *reason);
        return {};
    }
    return parse_device_answers(*bytes).value_or(DeviceAnswers{});
}

bool save_device_answers(const std::filesystem::path& file, const DeviceAnswers& answers) {
    return replace_file(file, serialize_device_answers(answers));
}

}  // namespace tallowmere
