// Files the pages download: where they go in the Downloads folder, what the user is told when
// one ends, and the progress the launcher icon shows while they run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace tallowmere {

// The name a download given this suggestion is saved under: only its last component (after
// "/" or "\"), without control characters, without spaces and dots at either end (so never
// ".", "..", a hidden file or an empty name), and "download" when nothing is left.  Not yet
// cut to a length: numbered_file_name does that.
std::string download_file_name(std::string_view suggested);

// The name with the number n in the desktop's usual form, "report (2).pdf", keeping a double
// archive extension whole ("archive (2).tar.gz"); n = 0 gives the name itself.  A name longer
// than file systems take is cut at a character boundary, keeping the number and extension.
std::string numbered_file_name(std::string_view name, unsigned n);

// Where a download goes: a file of its own in the folder.
struct DownloadDestination {
    std::filesystem::path path;
    // The file was created here, empty, to hold the name: the engine writes over it.  False
    // when no file could be created in the folder; the engine then fails the download rather
    // than overwrite anything.
    bool reserved = false;
};

// The first free name in the folder (the name, then "name (1)", "name (2)", ...), claimed by
// creating the file, so that two downloads running at once never get the same name.  Creates
// the folder when missing.
DownloadDestination claim_download_path(const std::filesystem::path& folder, std::string_view name);

// What the user is told when a download ends.
struct DownloadMessage {
    std::string title;
    std::string body;
};
DownloadMessage download_message(const std::optional<std::filesystem::path>& file, bool succeeded);

// A page began a download; gives the id under which the other events name it.
std::uint64_t handle_download_started(App& app, std::string_view url);

// The engine has the server's answer and asks where the file goes; nothing leaves the choice
// to the engine (there is no Downloads folder).
std::optional<DownloadDestination> handle_download_destination(App& app, std::uint64_t id,
                                                               std::string_view url,
                                                               std::string_view suggested_name);

// Bytes received so far, and how many are coming when the server said.
void handle_download_progress(App& app, std::uint64_t id, std::uint64_t received,
                              std::optional<std::uint64_t> total);

// The download ended; file: where the engine wrote it, when it says.
void handle_download_finished(App& app, std::uint64_t id, std::string_view url,
                              const std::optional<std::filesystem::path>& file, bool succeeded);

}  // namespace tallowmere
