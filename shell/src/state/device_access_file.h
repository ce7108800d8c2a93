// The user's answers to device questions, kept in "device-access.json" beside the state file:
// {"microphone": {"<host>": true|false}}.  A damaged or missing file holds no answers, so that
// it costs the user a question, never a device.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

inline constexpr std::string_view device_access_file_name = "device-access.json";

// The file holds the answers alone: a write keeps nothing else a hand or another program put
// into it (other keys, entries under "microphone" that are no yes or no).
struct DeviceAnswers {
    std::map<std::string, bool, std::less<>> microphone;  // by host
};

// Nothing when the bytes are not a JSON object or are beyond the state files' bounds.
std::optional<DeviceAnswers> parse_device_answers(std::string_view bytes);
std::string serialize_device_answers(const DeviceAnswers& answers);

// No answers when the file is missing, unreadable or damaged.  A file beyond the state files'
// bounds holds none either, and `warning`, when given, gets the line that says so.
DeviceAnswers load_device_answers(const std::filesystem::path& file,
                                  std::string* warning = nullptr);
// Replaces the file whole; false when it could not be written.
bool save_device_answers(const std::filesystem::path& file, const DeviceAnswers& answers);

}  // namespace tallowmere
