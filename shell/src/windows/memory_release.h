// The shell's own heap keeps what start-up, page loads and a page that went out of sight freed,
// until it is given back: once the main window's page has settled after a load, and once the
// main window has hidden.
#pragma once

#include <chrono>

#include "app/app.h"

namespace tallowmere {

// How long after a load or a hiding the heap is given back: the page's own start and the
// engine's work for it are over by then, and a burst of loads is given back once.
inline constexpr std::chrono::milliseconds memory_release_delay{2000};

// Gives the free heap back after the delay, unless a release is already due.
void release_memory_soon(App& app);

}  // namespace tallowmere
