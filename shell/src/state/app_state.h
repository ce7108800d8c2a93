// The application-wide state record: one per process, owned by the App.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "state/desktop_state_file.h"
#include "state/window_geometry.h"

namespace tallowmere {

// One watched navigation of a window (the page-load watchdog).
struct LoadWatch {
    std::uint64_t generation = 0;
    bool started = false;
};

// A download under way.
struct RunningDownload {
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;  // nothing: the server did not say
    // The file created to hold the download's name, removed again when the download fails.
    std::optional<std::filesystem::path> claimed;
};

// Every handler runs on the one main loop, so the fields need no locks: each is read and
// changed by one handler at a time.
struct AppState {
    std::optional<std::filesystem::path> state_path;
    Persisted persisted;
    std::map<std::string, std::filesystem::path> download_paths;
    std::map<std::string, LoadWatch> load_watch;
    std::optional<std::int64_t> last_badge;
    std::uint32_t page_counter = 0;
    bool main_revealed = false;
    bool main_fullscreen = false;
    // The main window's geometry as its file holds it, and a count of its changes, so that a
    // burst of moves and resizes is written once, after the last one.
    std::optional<WindowGeometry> saved_geometry;
    std::uint64_t geometry_changes = 0;
    // Numbers the notifications handed to the desktop in this run: "tm-1", "tm-2", ...
    std::uint64_t notification_counter = 1;
    // A bare executable posts no notifications; it says so once.
    bool notifications_unavailable_said = false;
    // Downloads under way by id, the last id given, and the progress the launcher icon shows
    // for them (nothing: hidden).
    std::map<std::uint64_t, RunningDownload> running_downloads;
    std::uint64_t download_counter = 0;
    std::optional<double> launcher_progress;
    // The microphone questions on screen, by host, with the requests waiting for the answer.
    std::map<std::string, std::vector<std::function<void(bool)>>> microphone_questions;
    // When each window's web process last ended abnormally and the window reloaded its page.
    std::map<std::string, std::chrono::steady_clock::time_point> page_crashes;
};

// The four operations on the persisted record; the setters write the file.
std::optional<std::string> last_url(const AppState& state);
void set_last_url(AppState& state, const std::string& url);  // writes only on a change
double zoom(const AppState& state);                          // stored zoom in [0.5, 2.0], else 1.0
void set_zoom(AppState& state, double factor);               // always writes

}  // namespace tallowmere
