// Find in page: which match of how many the find bar is on, and what its count says.  The
// engine reports how many matches there are; the bar keeps its place among them itself, moving
// one match on or back and wrapping round at either end, as the engine does.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tallowmere {

struct FindPosition {
    int current = 0;  // 1-based; 0: no match is selected
    int count = 0;
};

// A new search: the first match when there is any.
FindPosition found_matches(int count);
// One match on (or back), wrapping round; nowhere to go without matches.
FindPosition step_match(FindPosition position, bool backwards);
// What the bar's count says: "3 of 12", "No results", or nothing before the user typed.
std::string find_count_text(FindPosition position, bool has_query);

// What screen readers call the bar's field and its two buttons; the buttons' tooltips say the
// same, for the buttons show only an arrow.
inline constexpr std::string_view find_field_name = "Find in page";
inline constexpr std::string_view previous_match_name = "Previous match";
inline constexpr std::string_view next_match_name = "Next match";

// The keys (by their desktop names) that go on to the next match from the field, as a search
// field's Enter does; held with Shift, they go back one.
inline constexpr std::array<std::string_view, 2> find_step_keys = {"Return", "KP_Enter"};

}  // namespace tallowmere
