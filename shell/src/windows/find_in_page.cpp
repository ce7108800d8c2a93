/*
 * Works out the find bar's position and text from plain values, keeping no state: the caller
 * stores each returned position and passes it to the next step.
 */
#include "windows/find_in_page.h"

namespace tallowmere {

FindPosition found_matches(int count) {
    if (count <= 0) return {};
    return {1, count};
}

FindPosition step_match(FindPosition position, bool backwards) {
    if (position.count <= 0) return {0, 0};
    // A position outside 1 to count enters at an end: 0 of 5 becomes 1 going on, 5 going back.
    if (position.current < 1 || position.current > position.count) {
        return {backwards ? position.count : 1, position.count};
    }
    if (backwards) {
        return {position.current == 1 ? position.count : position.current - 1, position.count};
    }
    return {position.current == position.count ? 1 : position.current + 1, position.count};
}

std::string find_count_text(FindPosition position, bool has_query) {
    if (!has_query) return {};
    if (position.count <= 0) return "No results";
    return std::to_string(position.current) + " of " + std::to_string(position.count);
}

}  // namespace tallowmere
