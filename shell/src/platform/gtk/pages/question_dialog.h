// A small modal yes-or-no dialog over a window.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "app/platform.h"

namespace tallowmere::gtk {

// Shows the question over the parent (or on its own when there is none); the answer is nothing
// when the dialog was closed without a choice.
void show_question(GtkWindow* parent, const Question& question,
                   std::function<void(std::optional<bool>)> answer);

}  // namespace tallowmere::gtk
