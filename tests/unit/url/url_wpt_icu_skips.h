// Host cases of toascii.json and IdnaTestV2.json whose expected output follows a Unicode version
// newer than the system ICU implements: the data follows UTS #46 for Unicode 17.0, Debian 12's
// ICU 72 implements Unicode 15.0 and Debian 13's ICU 76 Unicode 16.0.  The web engine resolves
// hosts with the same ICU, so the parser agrees with it on all of them.  Each group names the
// Unicode version that brings its cases: with an older ICU they must still fail, with that one or
// a newer one they must pass, so no group outlives the ICU that fixes it.
#pragma once

#include <compare>
#include <set>
#include <string>
#include <vector>

namespace tallowmere::url::wpt {

struct UnicodeVersion {
    int major;
    int minor;
    auto operator<=>(const UnicodeVersion&) const = default;
};

struct SkippedHostCases {
    UnicodeVersion passes_from;
    const char* reason;
    std::set<std::string> inputs;
};

inline const std::vector<SkippedHostCases>& icu_skipped_host_cases() {
    static const std::vector<SkippedHostCases> groups = {
        {
            {15, 1},
            // U+1E9E LATIN CAPITAL LETTER SHARP S maps to "ß" since Unicode 15.1; Unicode 15.0
            // maps it to "ss".
            "U+1E9E maps to \"ß\" since Unicode 15.1 (Unicode 15.0: \"ss\")",
            {
                "\u1E9E.com",
                "\u1E9E.foo.com",
                "FA\u1E9E.de",
                "FA\u1E9E.DE",
            },
        },
        {
            {16, 0},
            // Georgian capital letters (U+10A0..U+10C5, U+10C7, U+10CD) map to their small forms
            // since Unicode 16.0; before, they were disallowed.
            "Georgian capitals map to small letters since Unicode 16.0 (before: disallowed)",
            {
                "=\u0338\u1899>\u0338.\u1109\u1169\u11BE-\u1874\u10A0",
                "\u2260\u1899\u226F.\uC1A3-\u1874\u10A0",
                "\U0001E925\U000E016E\uFF0E\u1844\u10AE",
                "\U0001E925\U000E016E.\u1844\u10AE",
                "\U0001E903\U000E016E.\u1844\u10AE",
                "\U0001E903.\u1844\u10AE",
                "\U0001E903\U000E016E\uFF0E\u1844\u10AE",
                "\U0001E925.\u1844\u10AE",
                "\u00DF\uFF61\U000102F3\u10AC\u0FB8",
                "\u00DF\u3002\U000102F3\u10AC\u0FB8",
                "SS\u3002\U000102F3\u10AC\u0FB8",
                "Ss\u3002\U000102F3\u10AC\u0FB8",
                "SS.\U000102F3\u10AC\u0FB8",
                "Ss.\U000102F3\u10AC\u0FB8",
                "SS\uFF61\U000102F3\u10AC\u0FB8",
                "Ss\uFF61\U000102F3\u10AC\u0FB8",
                "\u10BA\U000102F8\U000E0104\u3002\U0001D7DD\uD7F6\u103A",
                "\u10BA\U000102F8\U000E0104\u30025\uD7F6\u103A",
                "\u10BA\U000102F8.5\uD7F6\u103A",
                "\u3002\u3002\u10A3\u226F",
                "\u3002\u3002\u10A3>\u0338",
                "SS\uAAF6\u18A5.\u22B6\u10C1\u10B6",
                "Ss\uAAF6\u18A5.\u22B6\u10C1\u2D16",
                "\u10BA.\u03A3",
                "\u10BA.\u03C2",
                "\u10BA.\u03C3",
                "\u10A1\u755D.<\u0338",
                "\u10A1\u755D.\u226E",
                "\u03C2\u10C5\u3002\u075A",
                "\u03A3\u10C5\u3002\u075A",
                "\u03A3\u10C5.\u075A",
                "\U00010A57.\u10A9\u10B5",
                "\U00010A57.\u10A9\u2D15",
                "\u10B5\u3002\u06F0\u226E\u00DF\u0745",
                "\u10B5\u3002\u06F0<\u0338\u00DF\u0745",
                "\u10B5\u3002\u06F0\u226ESS\u0745",
                "\u10B5\u3002\u06F0<\u0338SS\u0745",
                "\u10B5\u3002\u06F0\u226ESs\u0745",
                "\u10B5\u3002\u06F0<\u0338Ss\u0745",
                "\u10B5.\u06F0<\u0338SS\u0745",
                "\u10B5.\u06F0\u226ESS\u0745",
                "\u10B5.\u06F0\u226ESs\u0745",
                "\u10B5.\u06F0<\u0338Ss\u0745",
                "\u10B6\u0366.",
                "\u08BB.\u10A3\U0001E012",
                "\u650C\uABED.\u1896-\u10B8",
                "\U0001F0B4\u10AB.\u226E",
                "\U0001F0B4\u10AB.<\u0338",
                "\u10C1\u10B16\u0318\u3002\u00DF\u1B03",
                "\u10C1\u10B16\u0318\u3002SS\u1B03",
                "\u10C1\u2D116\u0318\u3002Ss\u1B03",
                "\u10C1\u10B16\u0318.SS\u1B03",
                "\u10C1\u2D116\u0318.Ss\u1B03",
            },
        },
        {
            {16, 0},
            // Code points that Unicode 16.0 turned from disallowed into mapped (U+04C0, U+2132,
            // U+2183, the compatibility ideographs U+2F868, U+2F874, U+2F91F, U+2F95F, U+2F9BF) or
            // ignored (U+115F, U+1160, U+FFA0, U+17B4, U+180E, U+206B, U+1D175).
            "disallowed until Unicode 16.0, now mapped or ignored",
            {
                "look\u180Eout.net",
                "look\u206Bout.net",
                "\u04C0.com",
                "\U0002F868.com",
                "\u2183.com",
                "\uF951\U0002F868\U0002F874\U0002F91F\U0002F95F\U0002F9BF",
                "\uA846\u3002\u2183\u0FB5\uB1AE-",
                "\uA846\u3002\u2183\u0FB5\u1102\u116A\u11C1-",
                "\u2132\u17D2.=\u0338",
                "\u2132\u17D2.\u2260",
                "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\uB235",
                "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\u1102\u116F\u11BC",
                "\uA9D0\u04C0\u1BAA\u08F6.\uB235",
                "\uA9D0\u04C0\u1BAA\u08F6.\u1102\u116F\u11BC",
                "\u06B9\uFF0E\u1873\u115F",
                "\u06B9.\u1873\u115F",
                "\U0001F57C\uFF0E\uFFA0",
                "\U0001F57C.\u1160",
                "\U0001D175\u30029\U0001E008\u4B3A1.",
                "\u17B4.\uCB87-",
                "\u17B4.\u110D\u1170\u11AE-",
            },
        },
        {
            {17, 0},
            // Code points first assigned in Unicode 17.0 (CJK Extension J: U+32931, U+32B9A), which
            // an older ICU sees as unassigned and so disallowed.
            "assigned in Unicode 17.0 (before: unassigned, so disallowed)",
            {
                "\U0003293120.\u97F3.\uA8661.",
                "\U00032B9A9\uA369\u17D3.ss",
                "\U00032B9A9\uA369\u17D3.SS",
            },
        },
    };
    return groups;
}

}  // namespace tallowmere::url::wpt
