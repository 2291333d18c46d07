# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # shares its variables with session.sh, sourced before it
# The Windows program under wine in a private Xvfb: a fresh wine prefix, the program started
# in it, and the main window's client area on the screen. Source it after session.sh; every
# wait is bounded.
#
# Without a window manager wine draws the frame itself: the X window is the whole window,
# frame, caption and menu bar included. The client area lies centred between the side
# borders and flush with the bottom border, which is as wide as a side border.

session_fail_picture=yes # a failure keeps a picture of the screen

# wine's path converter, bounded like the X tools (session.sh).
winepath() { bounded 60 "winepath $*" winepath "$@"; }

# The scale of the next start: set before start_wine_prefix (100 % gives 96).
QZ_DPI=${QZ_DPI:-96}

scaled() { # design pixels at QZ_DPI, rounded as the program rounds
    echo $((($1 * QZ_DPI + 48) / 96))
}

# "ü" on a key of its own (the one beside the left Shift) before wine reads the keyboard:
# xdotool would otherwise map it to a spare key for each press, which wine can miss.
map_umlaut_key() {
    xkbcomp "$DISPLAY" "$session_dir/keymap.xkb" 2>/dev/null || session_fail "no keymap"
    sed -i '/key <LSGT> {/,/};/ s/\[ *less, *greater,/[ udiaeresis, Udiaeresis,/' \
        "$session_dir/keymap.xkb"
    grep -q udiaeresis "$session_dir/keymap.xkb" || session_fail "could not map the key for ü"
    xkbcomp "$session_dir/keymap.xkb" "$DISPLAY" 2>/dev/null || session_fail "keymap not loaded"
}

# A new prefix in the session folder, created once per session; wine's first start in it
# takes its time, the programs after it a fraction of a second.
start_wine_prefix() {
    # Debian installs the commands as wine-stable, wineserver-stable, ...; the plain names
    # come from its alternatives, which a minimal system may lack.
    if ! command -v wine >/dev/null && command -v wine-stable >/dev/null; then
        mkdir -p "$session_dir/bin"
        local command
        for command in wine wineboot winepath wineserver; do
            ln -sf "$(command -v "$command-stable")" "$session_dir/bin/$command"
        done
        export PATH=$session_dir/bin:$PATH
    fi
    export WINEPREFIX=$session_dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
    map_umlaut_key
    mkdir -p "$WINEPREFIX"
    bounded 30 "starting the wine server" wineserver -p 2>/dev/null || true
    # The prefix made in the German locale: wine keeps the regional settings in it.
    if ! LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 bounded 300 "wineboot" wineboot -i \
        >"$session_dir/wineboot.log" 2>&1; then
        cat "$session_dir/wineboot.log" >&2
        session_fail "wine could not create its prefix"
    fi
    if ((QZ_DPI != 96)); then
        LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 bounded 60 "wine reg add LogPixels" \
            wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$QZ_DPI" /f \
            >/dev/null 2>&1 || session_fail "could not set the scale"
    fi
}

stop_wine() {
    if [[ -n ${WINEPREFIX:-} ]]; then
        timeout -k 5 30 wineserver -k 2>/dev/null || true
    fi
}

# Starts the Windows program ($1) under wine in the German locale and waits for its main
# window: window (X id), window_x/y/width/height, client_x/y (the client area's top-left).
start_wine_program() {
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 wine "$1" >"$session_dir/program.log" 2>&1 &
    # shellcheck disable=SC2034 # session_cleanup (session.sh) stops it
    program_pid=$!
    wait_for_window 120 '^Wahrscheinlichkeitsrechner Würfelsystem QZ$' ||
        session_fail "the main window did not appear"
    read_window_geometry
    client_width=$(scaled 331)
    client_height=$(scaled 376)
    border=$(((window_width - client_width) / 2))
    ((border >= 0 && border < 20)) ||
        session_fail "unexpected main window size ${window_width}x${window_height}"
    client_x=$((window_x + border))
    client_y=$((window_y + window_height - border - client_height))
}

# A left click at design client coordinates of the main window; $3 clicks when given.
click_design() {
    xdotool mousemove $((client_x + $(scaled "$1"))) $((client_y + $(scaled "$2"))) sleep 0.1 \
        click --repeat "${3:-1}" --delay 150 1
    sleep 0.15
}

# Screen pixels of a client rectangle in screen pixels ($2 $3 $4 $5 relative to the client
# area) of screenshot $1, as "x y RRGGBB" lines relative to the client, into file $6.
screen_pixels() {
    client_pixels "$@"
}
