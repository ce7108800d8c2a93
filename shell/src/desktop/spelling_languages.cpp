#include "desktop/spelling_languages.h"

#include <algorithm>
#include <string_view>

namespace tallowmere {
namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "en-US" -> "en_US".
std::string locale_name(std::string_view entry) {
    entry = entry.substr(0, entry.find_first_of(".@"));
    std::string name(entry);
    std::ranges::replace(name, '-', '_');
    return name;
}

std::string_view language_of(std::string_view name) {
    return name.substr(0, name.find('_'));
}

std::vector<std::string> desktop_languages(const LocaleEnvironment& locale) {
    std::vector<std::string> names;
    std::string_view list = locale.language;
    while (!list.empty()) {
        const auto colon = list.find(':');
        names.push_back(locale_name(list.substr(0, colon)));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    const std::string& own = !locale.lc_all.empty()        ? locale.lc_all
                             : !locale.lc_messages.empty() ? locale.lc_messages
                                                           : locale.lang;
    names.push_back(locale_name(own));
    std::erase_if(names, [](const std::string& name) {
        return name.empty() || name == "C" || name == "POSIX";
    });
    if (names.empty()) names.emplace_back("en");
    return names;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::ranges::find(names, name) != names.end();
}

// The dictionary of the name itself, else the one of the language's own country
// ("de_DE" for "de"), else the first of the same language by name.
std::string dictionary_for(const std::string& name, const std::vector<std::string>& dictionaries) {
    if (has(dictionaries, name)) return name;
    const std::string_view language = language_of(name);
    std::string home = std::string(language) + "_" + std::string(language);
    std::ranges::transform(home, home.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    home.replace(0, language.size(), language);
    if (has(dictionaries, home)) return home;
    std::vector<std::string> same;
    for (const auto& dictionary : dictionaries) {
        if (language_of(dictionary) == language) same.push_back(dictionary);
    }
    if (same.empty()) return {};
    return *std::ranges::min_element(same);
}

}  // namespace

std::vector<std::string> spelling_languages(const LocaleEnvironment& locale,
                                            const std::vector<std::string>& dictionaries) {
    std::vector<std::string> result;
    for (const auto& name : desktop_languages(locale)) {
        // A bare language is had already when a dictionary of it was chosen ("en_US:en").
        const bool bare = name.find('_') == std::string::npos;
        if (bare && std::ranges::any_of(result, [&](const std::string& chosen) {
                return language_of(chosen) == name;
            }))
            continue;
        std::string dictionary = dictionary_for(name, dictionaries);
        if (dictionary.empty() || has(result, dictionary)) continue;
        result.push_back(std::move(dictionary));
    }
    return result;
}

}  // namespace tallowmere
