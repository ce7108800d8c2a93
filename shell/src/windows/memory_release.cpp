/*
 * Merges a burst of requests into one delayed release: while due is set, further calls return at
 * once.
 */
#include "windows/memory_release.h"

namespace tallowmere {

void release_memory_soon(App& app) {
    if (app.state.memory_release.due) return;
    app.state.memory_release.due = true;
    app.platform.after(memory_release_delay, [&app] {
        app.state.memory_release.due = false;
        app.platform.release_free_memory();
    });
}

}  // namespace tallowmere
