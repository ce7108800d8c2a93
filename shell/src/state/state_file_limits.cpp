#include "state/state_file_limits.h"

namespace tallowmere {

std::optional<std::string> beyond_state_file_bounds(std::string_view bytes) {
    if (bytes.size() > state_file_max_bytes) return "larger than 1 MiB";
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > state_file_max_depth) return "nested deeper than 64 levels";
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

std::string ignored_state_file_warning(std::string_view file_name, std::string_view reason) {
    return std::string(file_name) + " is " + std::string(reason) + "; its content is ignored.";
}

}  // namespace tallowmere
