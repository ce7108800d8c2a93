// The application-wide state record: one per process, owned by the App.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "state/desktop_state_file.h"
#include "state/window_geometry.h"
#include "state/window_record.h"

namespace tallowmere {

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
    // executable posts none and says so once.  The first close of the main window decides
    // whether to say that the app keeps running; later ones say nothing.
    struct Notifications {
        std::uint64_t counter = 1;
        bool unavailable_said = false;
        bool keeps_running_decided = false;
    } notifications;

    // Downloads: where each URL's file went, those under way by id, the last id given, and the
    // progress the launcher icon shows for them (nothing: hidden).
    struct Downloads {
        std::map<std::string, std::filesystem::path> paths;
        std::map<std::uint64_t, RunningDownload> running;
        std::uint64_t counter = 0;
        std::optional<double> launcher_progress;
    } downloads;

    // Each open window's record, by label; the window's close drops it.
    std::map<std::string, WindowRecord, std::less<>> windows;

    // The pages that ended twice in a row in this run (as the remembered location would name
    // them), which are not remembered.
    struct Crashes {
        std::set<std::string> broken_pages;
    } crashes;

    // The microphone questions on screen, by host, with the requests waiting for the answer and
    // the window whose page made each.
    struct DeviceQuestions {
        struct Waiting {
            std::string label;
            std::function<void(bool)> answer;
        };
        std::map<std::string, std::vector<Waiting>> microphone;
    } device_questions;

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

// The window's record, made empty on its first use; the record, or null when it has none.
WindowRecord& window_record(AppState& state, std::string_view label);
const WindowRecord* find_window_record(const AppState& state, std::string_view label);

}  // namespace tallowmere
