// The application-wide state record: one per process, owned by the App.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "state/desktop_state_file.h"
#include "state/window_geometry.h"

namespace tallowmere {

// One watched navigation of a window (the page-load watchdog).
struct LoadWatch {
    std::uint64_t generation = 0;
    bool started = false;
    std::string target;  // where the navigation goes
    bool asked = false;  // the engine asked the user for credentials the navigation needs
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
    // The folder the shell keeps its files in, chosen once at start-up (state/data_paths.h
    // names each file in it); nothing: the shell keeps nothing across runs.
    std::optional<std::filesystem::path> data_dir;
    // The remembered location and zoom, as desktop-state.json holds them.
    Persisted persisted;

    // The main window: whether it has been shown (at start-up, or since by reveal_main), and
    // whether it was in full screen at its last change.  A start at login keeps it hidden until
    // something reveals it.
    struct MainWindow {
        bool revealed = false;
        bool fullscreen = false;
        bool start_hidden = false;
    } main_window;

    // The main window's geometry as its file holds it, and a count of its changes, so that a
    // burst of moves and resizes is written once, after the last one.
    struct GeometrySaving {
        std::optional<WindowGeometry> saved;
        std::uint64_t changes = 0;
    } geometry_saving;

    // The unread count the main window's page last set, which the launcher and the status icon
    // show; a repeat of the same count changes neither.
    struct Badge {
        std::optional<std::int64_t> count;
    } badge;

    // Notifications handed to the desktop in this run are numbered "tm-1", "tm-2", ...; a bare
    // executable posts none and says so once.
    struct Notifications {
        std::uint64_t counter = 1;
        bool unavailable_said = false;
    } notifications;

    // Downloads: where each URL's file went, those under way by id, the last id given, and the
    // progress the launcher icon shows for them (nothing: hidden).
    struct Downloads {
        std::map<std::string, std::filesystem::path> paths;
        std::map<std::uint64_t, RunningDownload> running;
        std::uint64_t counter = 0;
        std::optional<double> launcher_progress;
    } downloads;

    // The page-load watchdog's navigation under watch, by window; and the address of the page
    // each window shows (its latest load that started), which decides whether that page can
    // still reach the offline page by itself.
    struct PageLoads {
        std::map<std::string, LoadWatch> watches;
        std::map<std::string, std::string> shown;
    } page_loads;

    // The top-level document each window shows, by window: whether it belongs inside the shell,
    // and how many have committed in the window.  A window without an entry has shown none yet.
    struct TopDocuments {
        struct Shown {
            bool inside = false;
            std::uint64_t count = 0;
            // The top frame's response last let through to become a download.
            std::string download_let_through;
        };
        std::map<std::string, Shown> shown;
    } top_documents;

    // When each window's web process last ended abnormally and the window reloaded its page;
    // the window's run of ends that sent it to the launch page (how many, the latest when), which
    // sets how long that page waits before it goes back; and the pages that ended twice in a row
    // in this run (as the remembered location would name them), which are not remembered.
    struct Crashes {
        std::map<std::string, std::chrono::steady_clock::time_point> last_reload;
        struct Run {
            int count = 0;
            std::chrono::steady_clock::time_point last;
        };
        std::map<std::string, Run> stopped;
        std::set<std::string> broken_pages;
    } crashes;

    // The microphone questions on screen, by host, with the requests waiting for the answer.
    struct DeviceQuestions {
        std::map<std::string, std::vector<std::function<void(bool)>>> microphone;
    } device_questions;

    // The files of the drag from another app each window saw last, and when, until its page
    // takes them after the drop.
    struct FileDrags {
        struct Seen {
            std::vector<std::filesystem::path> files;
            std::chrono::steady_clock::time_point seen;
        };
        std::map<std::string, Seen> by_window;
    } file_drags;

    // The pop-up windows pages open are labelled "page-1", "page-2", ... in this run.
    struct SecondaryWindows {
        std::uint32_t counter = 0;
    } secondary_windows;

    // Whether the shell's free heap is due to be given back (windows/memory_release.h).
    struct MemoryRelease {
        bool due = false;
    } memory_release;
};

// The four operations on the persisted record; the setters write the file.
std::optional<std::string> last_url(const AppState& state);
void set_last_url(AppState& state, const std::string& url);  // writes only on a change
double zoom(const AppState& state);                          // stored zoom in [0.5, 2.0], else 1.0
void set_zoom(AppState& state, double factor);               // always writes

}  // namespace tallowmere
