// The languages text fields are spell-checked in: the desktop's languages, from the locale, each
// matched to a dictionary the machine has.
#pragma once

#include <string>
#include <vector>

namespace tallowmere {

// The locale variables as the process got them (empty when unset).
struct LocaleEnvironment {
    std::string language;  // LANGUAGE: "de:en", the desktop's list, most wanted first
    std::string lc_all;
    std::string lc_messages;
    std::string lang;
};

// The dictionaries (by name: "en_US", "de_DE") for LANGUAGE's list and then the locale (LC_ALL,
// else LC_MESSAGES, else LANG), in that order and each once.  A language is matched to its own
// dictionary, else to its language's own country's ("de" to "de_DE"), else to the first of its
// language by name ("en" or "en_AU" to "en_GB" before "en_US"); one with no
// dictionary is left out, and so is "C"/"POSIX".  No desktop language at all is English.
std::vector<std::string> spelling_languages(const LocaleEnvironment& locale,
                                            const std::vector<std::string>& dictionaries);

}  // namespace tallowmere
