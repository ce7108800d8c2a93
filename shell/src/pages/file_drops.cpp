#include "pages/file_drops.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace tallowmere {
namespace {

std::string base64(std::string_view bytes) {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 2]));
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += alphabet[n >> 6 & 63];
        out += alphabet[n & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned n = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) n |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += rest == 2 ? alphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace

void handle_file_drag(App& app, std::string_view label, std::vector<std::filesystem::path> files) {
    auto& drag = window_record(app.state, label).file_drag;
    if (files.empty()) {
        drag.reset();
        return;
    }
    drag = WindowRecord::FileDrag{std::move(files), app.platform.now()};
}

std::string take_dropped_files(App& app, std::string_view label) {
    auto& seen = window_record(app.state, label).file_drag;
    if (!seen) return "[]";
    const auto drag = std::move(*seen);
    seen.reset();
    if (app.platform.now() - drag.seen > file_drop_window) return "[]";
    nlohmann::json answer = nlohmann::json::array();
    std::size_t total = 0;
    for (const auto& file : drag.files) {
        const std::optional<std::string> contents = app.platform.read_file(file);
        if (!contents) return "[]";
        total += contents->size();
        if (total > file_drop_limit) return "[]";
        answer.push_back({{"name", file.filename().string()}, {"data", base64(*contents)}});
    }
    return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tallowmere
