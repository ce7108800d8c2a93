#include "state/device_access_file.h"

#include <nlohmann/json.hpp>

#include "state/file_replace.h"

namespace tallowmere {
namespace {

constexpr const char* microphone_key = "microphone";

}  // namespace

std::optional<DeviceAnswers> parse_device_answers(std::string_view bytes) {
    nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    DeviceAnswers answers;
    const auto kind = document.find(microphone_key);
    if (kind != document.end() && kind->is_object()) {
        for (auto entry = kind->begin(); entry != kind->end();) {
            if (!entry->is_boolean()) {
                ++entry;
                continue;
            }
            answers.microphone.emplace(entry.key(), entry->get<bool>());
            entry = kind->erase(entry);
        }
    }
    answers.rest = document.dump();
    return answers;
}

// The answers go back under "microphone"; a value there that is not an object is no record of
// answers and gives way to one.
std::string serialize_device_answers(const DeviceAnswers& answers) {
    nlohmann::json document = nlohmann::json::parse(answers.rest, nullptr, false);
    if (!document.is_object()) document = nlohmann::json::object();
    nlohmann::json& kind = document[microphone_key];
    if (!kind.is_object()) kind = nlohmann::json::object();
    for (const auto& [host, allowed] : answers.microphone) kind[host] = allowed;
    return document.dump(2) + "\n";
}

DeviceAnswers load_device_answers(const std::filesystem::path& file) {
    if (const auto bytes = read_small_file(file)) {
        if (auto answers = parse_device_answers(*bytes)) return std::move(*answers);
    }
    return {};
}

bool save_device_answers(const std::filesystem::path& file, const DeviceAnswers& answers) {
    return replace_file(file, serialize_device_answers(answers));
}

}  // namespace tallowmere
