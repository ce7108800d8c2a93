// What the core keeps for one window, from its first event until it closes: the page it shows,
// the load the watchdog waits on, its crashes and the files dragged over it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// One watched navigation of a window (the page-load watchdog).
struct LoadWatch {
    std::uint64_t generation = 0;
    bool started = false;
    std::string target;  // where the navigation goes
    bool asked = false;  // the engine asked the user for credentials the navigation needs
};

struct WindowRecord {
    // The top-level document on screen: the address of the window's latest committed load
    // (empty before the first), and how many have committed.  Whether it belongs inside is kept
    // rather than read off the address: an about: document takes its maker's standing, which
    // only the document before it knew.
    std::string committed;
    bool inside = false;
    std::uint64_t documents = 0;
    // The host the window names, in its site strip and its title, while its document is not
    // the service's or the shell's own; and the page's own title, shown again once it is.
    std::optional<std::string> outside_host;
    std::string page_title;

    // The navigations let through: the latest in any frame, which names a load the page itself
    // began in the top frame; and the top frame's response last let through to become a
    // download.
    std::string navigation_let_through;
    std::string download_let_through;

    // The navigation the page-load watchdog waits on; nothing: none was watched yet.
    std::optional<LoadWatch> watch;

    // When the window's web process last ended abnormally and the window reloaded its page; and
    // its run of ends that sent it to the launch page (how many, the latest when), which sets
    // how long that page waits before it goes back.
    std::optional<std::chrono::steady_clock::time_point> last_crash_reload;
    struct CrashRun {
        int count = 0;
        std::chrono::steady_clock::time_point last;
    };
    std::optional<CrashRun> crash_run;

    // The files of the drag from another app the window saw last, and when, until its page
    // takes them after the drop.
    struct FileDrag {
        std::vector<std::filesystem::path> files;
        std::chrono::steady_clock::time_point seen;
    };
    std::optional<FileDrag> file_drag;
};

}  // namespace tallowmere
