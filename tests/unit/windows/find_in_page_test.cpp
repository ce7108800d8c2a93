#include "windows/find_in_page.h"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

TEST(FindInPage, ANewSearchStartsOnTheFirstMatch) {
    EXPECT_EQ(found_matches(12).current, 1);
    EXPECT_EQ(found_matches(12).count, 12);
    EXPECT_EQ(found_matches(0).current, 0);
    EXPECT_EQ(found_matches(-1).count, 0) << "the engine's failure counts as no match";
}

TEST(FindInPage, StepsWrapRoundAtEitherEnd) {
    struct Case {
        int current, count;
        bool backwards;
        int expected;
    } cases[] = {
        {1, 3, false, 2},
        {3, 3, false, 1},
        {1, 3, true, 3},
        {2, 3, true, 1},
        {1, 1, false, 1},
        {1, 1, true, 1},
        {0, 0, false, 0},
        {0, 0, true, 0},
        // A bar whose place was lost (the page changed) starts again at either end.
        {0, 4, false, 1},
        {0, 4, true, 4},
        {9, 4, false, 1},
    };
    for (const auto& c : cases) {
        const auto next = step_match({c.current, c.count}, c.backwards);
        EXPECT_EQ(next.current, c.expected)
            << c.current << " of " << c.count << (c.backwards ? " back" : " on");
        EXPECT_EQ(next.count, c.count);
    }
}

TEST(FindInPage, CountText) {
    EXPECT_EQ(find_count_text({3, 12}, true), "3 of 12");
    EXPECT_EQ(find_count_text({1, 1}, true), "1 of 1");
    EXPECT_EQ(find_count_text({0, 0}, true), "No results");
    EXPECT_EQ(find_count_text({0, 0}, false), "");
    EXPECT_EQ(find_count_text({2, 5}, false), "") << "an emptied field shows no count";
}

}  // namespace
}  // namespace tallowmere
