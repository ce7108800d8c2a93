// Find in page: which match of how many the find bar is on, and what its count says.  The
// engine reports how many matches there are; the bar keeps its place among them itself, moving
// one match on or back and wrapping round at either end, as the engine does.
#pragma once

#include <string>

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

}  // namespace tallowmere
