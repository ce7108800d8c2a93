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

struct DeviceAnswers {
    std::map<std::string, bool, std::less<>> microphone;  // by host
    // The rest of the file, as the text of a JSON object, written back as it was read: keys of
    // other kinds, and entries under "microphone" that are no yes or no.  A write changes the
    // answers alone, whatever else a hand or a later version put into the file.
    std::string rest = "{}";
};

// Nothing when the bytes are not a JSON object.
std::optional<DeviceAnswers> parse_device_answers(std::string_view bytes);
std::string serialize_device_answers(const DeviceAnswers& answers);

// No answers when the file is missing, unreadable or damaged.
DeviceAnswers load_device_answers(const std::filesystem::path& file);
// Replaces the file whole; false when it could not be written.
bool save_device_answers(const std::filesystem::path& file, const DeviceAnswers& answers);

}  // namespace tallowmere
