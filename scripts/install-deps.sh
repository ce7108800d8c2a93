#!/usr/bin/env bash
# Installs what building, running and testing the shell need, on Debian 12 (bookworm) and
# Debian 13 (trixie): one list, with what differs between the two releases named below it.
# Idempotent and quiet when everything is already there.
#
#   scripts/install-deps.sh [--run]
#
# With --run, only what building and running the shell and its demo need (scripts/run.sh);
# without it, the test toolchain too (scripts/test.sh).
set -euo pipefail

tests=true
case "${1:-}" in
    "") ;;
    --run) tests=false ;;
    *)
        echo "usage: $0 [--run]" >&2
        exit 2
        ;;
esac

release=$(. /etc/os-release && echo "${VERSION_ID:-}")
case "$release" in
    12 | 13) ;;
    *)
        echo "install-deps.sh: this is not Debian 12 or 13 (/etc/os-release says '${release:-nothing}');" >&2
        echo "install the packages it lists by their names on your system." >&2
        exit 1
        ;;
esac

# In the list, "@run" marks the packages after it as needed to build and run, "@test" as needed
# only by the tests, until the next mark.
packages=(
    # build
    @run build-essential cmake ninja-build pkg-config @test clang libclang-rt-dev
    @run libgtk-4-dev libwebkitgtk-6.0-dev libx11-dev libicu-dev nlohmann-json3-dev @test libgtest-dev libgmock-dev
    # one formatter and one static analyser on both releases (the format check and
    # scripts/tidy.sh): each release's default version formats and warns differently
    clang-format-19 clang-tidy-19
    # the desktop the tests and benchmarks run the shell on; running takes from it the session
    # bus (for a display without one), gdbus (the demo's bus calls) and openssl (the demo's
    # stand-in certificate)
    xvfb xauth openbox @run dbus-daemon dbus-bin @test dbus-x11 @run libglib2.0-bin
    @test x11-utils xdotool wmctrl imagemagick @run openssl @test
    # the Wayland desktop the end-to-end tests run the shell on too (headless, with its debug
    # tools: weston-debug, weston-screenshooter)
    weston
    # the end-to-end tests' stand-in settings portal (Python with the GObject bindings), and a
    # real notification server that reads bodies as markup
    python3-gi dunst
    # a real status-icon panel: a StatusNotifierItem watcher and a tray that hosts the items
    haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
    # a real dock that draws the launcher entry's count and progress, and its window matcher
    plank bamfdaemon
    # web tests: the WebKitGTK engine driven through WebDriver
    webkit2gtk-driver
    # packaging: the icons from their SVG (every build makes them), the .deb's dependencies, and
    # the checks of the desktop entry, the AppStream metainfo, the icon containers and the
    # Flatpak manifest
    @run librsvg2-bin @test dpkg-dev desktop-file-utils appstream icoutils icnsutils python3-yaml lintian
    # the installed-package end-to-end test's notification bubble (GTK 4 from Python)
    gir1.2-gtk-4.0
    # the clipboard end-to-end tests: another X11 client that reads and sets the clipboard
    xclip
    # the Wayland end-to-end tests on GNOME's compositor: headless mutter, its screen cast
    # through PipeWire (a frame taken with GStreamer)
    mutter pipewire pipewire-bin wireplumber gstreamer1.0-pipewire gstreamer1.0-tools
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    # the spelling end-to-end tests' dictionaries (the engine's spell checker reads them)
    hunspell-en-us hunspell-de-de
    # the accessibility bus and what a screen reader reads from it (the accessibility tests)
    at-spi2-core python3-pyatspi
    # KDE's compositor, headless with its virtual back-end (the Wayland end-to-end tests on kwin)
    kwin-wayland
    # emoji in colour in titles, notifications and pages (the package depends on it too)
    @run fonts-noto-color-emoji @test
    # the printing end-to-end test reads the text of the PDF that Print to File wrote
    poppler-utils
)
missing=()
selected=true
for package in "${packages[@]}"; do
    case "$package" in
        @run) selected=true && continue ;;
        @test) selected=$tests && continue ;;
    esac
    $selected || continue
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
# The demo's stand-in and the web and end-to-end tests run on Node.js.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi
