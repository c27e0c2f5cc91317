# Sourced by the window scripts (bash): a Wine prefix of our own and, unless told to use
# the caller's display, a virtual display (Xvfb) that ends with the script; the Windows
# build they share with scripts/test-windows.sh.
#   gui_prefix DIR        use (and create on first use) the prefix in DIR
#   gui_display [own]     start Xvfb, or with "own" keep $DISPLAY when there is one
#   gui_cleanup           end our Wine server and our Xvfb (installed as the EXIT trap)
gui_xvfb_pid=""
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
. "$(dirname "${BASH_SOURCE[0]}")/jobs.sh"

gui_prefix() {
    wine_env "$1"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    # Wine's own Marlett (Debian's fonts-wine) draws the title-bar buttons; this Wine does
    # not look for it in its data folder, so the prefix gets a copy.
    local marlett=/usr/share/wine/fonts/marlett.ttf fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ -f "$marlett" ] && [ ! -f "$fonts/marlett.ttf" ]; then
        mkdir -p "$fonts"
        cp "$marlett" "$fonts/"
    fi
}

gui_display() {
    if [ "${1:-}" = "own" ] && [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    local fifo
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    gui_xvfb_pid=$!
    local number
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
}

gui_cleanup() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "$gui_xvfb_pid" ]; then
        kill "$gui_xvfb_pid" 2>/dev/null || true
        wait "$gui_xvfb_pid" 2>/dev/null || true
    fi
}
trap gui_cleanup EXIT

# Sets the four settings of the program in the prefix's registry.
gui_settings() {
    local install_win="$1" language="${2:-LangIt.lng}" speed="${3:-8192}"
    wine reg add 'HKCU\Software\Vantrel' /v InstallPath /t REG_SZ /d "$install_win" /f >/dev/null
    wine reg add 'HKCU\Software\Vantrel' /v Language /t REG_SZ /d "$language" /f >/dev/null
    wine reg add 'HKCU\Software\Vantrel' /v WriteSpeed /t REG_SZ /d "$speed" /f >/dev/null
}

# The one Windows build tree.
gui_buildDir=build/windows

# Configures the Windows build and builds the targets that the window scripts need.
gui_build() {
    local build="$gui_buildDir"
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$build" -j"$jobs_parallel" --target Vantrel vantrel_sim_so vantrel-fixture
}
