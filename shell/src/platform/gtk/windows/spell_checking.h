// Spell checking in the pages' text fields: the engine's spell checker, in the languages the
// core picks from the locale and the dictionaries the machine has.
#pragma once

#include <webkit/webkit.h>

namespace tallowmere::gtk {

void enable_spell_checking(WebKitWebContext* context);

}  // namespace tallowmere::gtk
