#include "desktop/download_handling.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

#include "desktop/notification_posting.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace tallowmere {

namespace {

constexpr std::string_view fallback_name = "download";
// The longest file name (in bytes) that the usual Linux file systems take.
constexpr std::size_t max_name_bytes = 255;
// An extension is short and has no spaces; past that, a dot is part of the name ("Notes. Final
// version").
constexpr std::size_t max_extension_bytes = 16;
// Numbers tried before giving up on a free name; the engine then fails the download.
constexpr unsigned max_number = 9999;

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

bool is_trimmed(char c) {
    return c == ' ' || c == '.';
}

// Where the extension starts: the last dot that is neither the first character nor followed
// by a long or spaced tail, reaching back over ".tar" so that "archive.tar.gz" keeps its
// double extension.  name.size() when there is none.
std::size_t extension_start(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return name.size();
    const std::string_view extension = name.substr(dot + 1);
    if (extension.size() > max_extension_bytes || extension.find(' ') != std::string_view::npos) {
        return name.size();
    }
    const std::string_view stem = name.substr(0, dot);
    constexpr std::string_view tar = ".tar";
    if (stem.size() > tar.size() &&
        text::ascii_lowercase(stem.substr(stem.size() - tar.size())) == tar) {
        return dot - tar.size();
    }
    return dot;
}

// The longest prefix of at most `bytes` bytes that ends on a character boundary.
std::string_view cut_at_boundary(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
    return text.substr(0, end);
}

std::string file_name_of(const std::optional<std::filesystem::path>& file) {
    if (!file) return "";
    return text::to_scalar_value_string(file->filename().string());
}

// Gives up the claim on the name of a download that failed: the empty file created for it, if
// it is still there and still empty (the engine removes what it wrote itself).
void release_claim(const std::filesystem::path& file) {
    struct stat info{};
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        ::unlink(file.c_str());
    }
}

// The share of the running downloads' bytes received, over those whose size is known, in
// whole percent so that the launcher is not told of every packet.
std::optional<double> aggregate_progress(const std::map<std::uint64_t, RunningDownload>& running) {
    if (running.empty()) return std::nullopt;
    double received = 0;
    double total = 0;
    for (const auto& [id, download] : running) {
        if (!download.total || *download.total == 0) continue;
        received += static_cast<double>(std::min(download.received, *download.total));
        total += static_cast<double>(*download.total);
    }
    if (total == 0) return 0.0;
    return std::floor(received / total * 100.0) / 100.0;
}

void show_progress(App& app) {
    const std::optional<double> progress = aggregate_progress(app.state.downloads.running);
    if (progress == app.state.downloads.launcher_progress) return;
    app.state.downloads.launcher_progress = progress;
    app.platform.set_launcher_progress(progress);
}

}  // namespace

std::string download_file_name(std::string_view suggested) {
    const std::size_t separator = suggested.find_last_of("/\\");
    if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
    std::string name;
    for (char c : suggested) {
        if (!is_control(static_cast<unsigned char>(c))) name += c;
    }
    const auto first = std::find_if_not(name.begin(), name.end(), is_trimmed);
    const auto last = std::find_if_not(name.rbegin(), name.rend(), is_trimmed).base();
    name = first < last ? std::string(first, last) : std::string();
    if (name.empty()) return std::string(fallback_name);
    return name;
}

std::string numbered_file_name(std::string_view name, unsigned n) {
    const std::string number = n == 0 ? "" : " (" + std::to_string(n) + ")";
    // Extensions are short, so the stem always keeps room.
    const std::size_t split = extension_start(name);
    const std::string_view extension = name.substr(split);
    const std::string_view stem =
        cut_at_boundary(name.substr(0, split), max_name_bytes - number.size() - extension.size());
    return std::string(stem) + number + std::string(extension);
}

DownloadDestination claim_download_path(const std::filesystem::path& folder,
                                        std::string_view name) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (unsigned n = 0; n <= max_number; ++n) {
        const std::filesystem::path candidate = folder / numbered_file_name(name, n);
        // O_EXCL fails on anything already at the path, a dangling link included, so nothing
        // of the user's is ever opened, let alone written over.
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            ::close(fd);
            return {candidate, true};
        }
        if (errno != EEXIST) break;
    }
    return {folder / numbered_file_name(name, 0), false};
}

DownloadMessage download_message(const std::optional<std::filesystem::path>& file, bool succeeded) {
    std::string name = file_name_of(file);
    if (name.empty()) name = "File";
    if (succeeded) return {"Download complete", name + " was saved to Downloads."};
    return {"Download failed", name + " could not be downloaded."};
}

std::uint64_t handle_download_started(App& app, std::string_view /*url*/) {
    const std::uint64_t id = ++app.state.downloads.counter;
    app.state.downloads.running[id];
    show_progress(app);
    return id;
}

std::optional<DownloadDestination> handle_download_destination(App& app, std::uint64_t id,
                                                               std::string_view url,
                                                               std::string_view suggested_name) {
    const std::optional<std::filesystem::path> folder = app.platform.downloads_dir();
    if (!folder || folder->empty()) return std::nullopt;
    DownloadDestination destination =
        claim_download_path(*folder, download_file_name(suggested_name));
    app.state.downloads.paths[std::string(url)] = destination.path;
    if (destination.reserved) {
        if (auto running = app.state.downloads.running.find(id);
            running != app.state.downloads.running.end()) {
            running->second.claimed = destination.path;
        }
    }
    return destination;
}

void handle_download_progress(App& app, std::uint64_t id, std::uint64_t received,
                              std::optional<std::uint64_t> total) {
    auto running = app.state.downloads.running.find(id);
    if (running == app.state.downloads.running.end()) return;
    running->second.received = received;
    running->second.total = total;
    show_progress(app);
}

void handle_download_finished(App& app, std::uint64_t id, std::string_view url,
                              const std::optional<std::filesystem::path>& file, bool succeeded) {
    std::optional<std::filesystem::path> path = file;
    if (!path || path->empty()) {
        path.reset();
        if (auto recorded = app.state.downloads.paths.find(std::string(url));
            recorded != app.state.downloads.paths.end()) {
            path = recorded->second;
            app.state.downloads.paths.erase(recorded);
        }
    }
    if (auto running = app.state.downloads.running.find(id);
        running != app.state.downloads.running.end()) {
        if (!succeeded && running->second.claimed) release_claim(*running->second.claimed);
        app.state.downloads.running.erase(running);
    }
    show_progress(app);

    if (succeeded && path) app.platform.add_recent_file(*path);
    const DownloadMessage message = download_message(path, succeeded);
    post_notification(app, message.title, message.body);
}

}  // namespace tallowmere
