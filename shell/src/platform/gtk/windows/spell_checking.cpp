#include "platform/gtk/windows/spell_checking.h"

#include <string>
#include <vector>

#include "desktop/spelling_languages.h"

namespace tallowmere::gtk {

namespace {

// Where Debian's hunspell-* packages put their dictionaries, which the engine's spell checker
// (Enchant) reads.
constexpr const char* dictionary_folder = "/usr/share/hunspell";

std::vector<std::string> installed_dictionaries() {
    std::vector<std::string> names;
    GDir* dir = g_dir_open(dictionary_folder, 0, nullptr);
    if (dir == nullptr) return names;
    while (const char* file = g_dir_read_name(dir)) {
        const std::string name = file;
        const std::string suffix = ".dic";
        if (name.size() > suffix.size() && name.ends_with(suffix))
            names.push_back(name.substr(0, name.size() - suffix.size()));
    }
    g_dir_close(dir);
    return names;
}

std::string variable(const char* name) {
    const char* value = g_getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

void enable_spell_checking(WebKitWebContext* context) {
    const auto languages = spelling_languages(
        {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")},
        installed_dictionaries());
    // Without a dictionary there is nothing to check against; the fields are left as they are.
    if (languages.empty()) return;
    std::vector<const char*> names;
    for (const auto& language : languages) names.push_back(language.c_str());
    names.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, names.data());
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace tallowmere::gtk
