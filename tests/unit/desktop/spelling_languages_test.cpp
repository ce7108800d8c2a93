#include "desktop/spelling_languages.h"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

using Names = std::vector<std::string>;

TEST(SpellingLanguages, TheDesktopsLanguagesMatchedToTheMachinesDictionaries) {
    const Names debian = {"de_AT", "de_CH", "de_DE", "en_GB", "en_US", "fr_FR"};
    struct Case {
        LocaleEnvironment locale;
        Names dictionaries;
        Names expected;
    } cases[] = {
        {{"", "", "", "en_US.UTF-8"}, debian, {"en_US"}},
        {{"de:en", "", "", "de_DE.UTF-8"}, debian, {"de_DE", "en_GB"}},
        {{"de:en", "", "", "de_DE.UTF-8"}, {"en_US", "de_DE"}, {"de_DE", "en_US"}},
        {{"fr_FR:de_CH", "", "", "de_CH.UTF-8"}, debian, {"fr_FR", "de_CH"}},
        // LC_ALL before LC_MESSAGES before LANG; the encoding and modifier are no part of it.
        {{"", "de_AT.UTF-8@euro", "fr_FR", "en_US"}, debian, {"de_AT"}},
        {{"", "", "fr_FR.UTF-8", "en_US.UTF-8"}, debian, {"fr_FR"}},
        // Another country's dictionary of the same language is better than none.
        {{"", "", "", "en_AU.UTF-8"}, {"en_US"}, {"en_US"}},
        {{"pt_BR:en", "", "", "pt_BR.UTF-8"}, {"en_US"}, {"en_US"}},
        // A language with no dictionary is left out, not an error.
        {{"", "", "", "nl_NL.UTF-8"}, {"en_US"}, {}},
        {{"", "", "", "en_US.UTF-8"}, {}, {}},
        // No desktop language, or only C: English.
        {{"", "", "", ""}, debian, {"en_GB"}},
        {{"", "C", "", "C.UTF-8"}, {"en_US"}, {"en_US"}},
        {{"", "", "", "POSIX"}, {"en_US"}, {"en_US"}},
        // Each once; empty list entries are skipped.
        {{"en_US::en:", "", "", "en_US.UTF-8"}, debian, {"en_US"}},
        {{"en-US", "", "", ""}, debian, {"en_US"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spelling_languages(c.locale, c.dictionaries), c.expected)
            << "LANGUAGE=" << c.locale.language << " LC_ALL=" << c.locale.lc_all
            << " LC_MESSAGES=" << c.locale.lc_messages << " LANG=" << c.locale.lang;
    }
}

}  // namespace
}  // namespace tallowmere
