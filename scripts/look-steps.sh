# shellcheck shell=bash
# Sourced by scripts/look.sh and scripts/look-wine.sh: the steps both take on the calculator's
# window once it runs on the virtual screen. The caller sets `out` (the folder for the shots)
# and `scale` (the screen's scale factor); look_pause is the wait before a shot (1 s unless set).
# The steps set `wm` and `window` for the caller.
# shellcheck disable=SC2034,SC2154

# Saves the screen as $out/NAME.png after PAUSE seconds (look_pause unless given).
shot() { sleep "${2:-${look_pause:-1}}"; import -window root "$out/$1.png"; echo "$out/$1.png"; }
# Design pixels as the screen has them at this scale.
scaled() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s }'; }

# Starts the window manager (its process in wm, for the caller's clean-up).
look_start_wm() {
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
}

# Waits for the calculator's window and sets window to its id.
look_find_window() {
    window=$(xdotool search --sync --onlyvisible --name '^Corvane Calculator$' | head -1)
}

# From the Input page: shoots the Output and Chart pages, the Output page's context menu and the
# About box it opens, numbering the shots from FIRST; closes the About box.
look_pages_and_about() {
    local n=$1
    xdotool windowactivate --sync "$window" key ctrl+Tab
    shot "$n-output-page"
    xdotool key ctrl+Tab
    shot "$((n + 1))-chart-page"
    xdotool key ctrl+shift+Tab
    # The Output page's context menu: right-click the results panel left of its labels (it lies
    # above the bottom panel of 35 pixels and is 91 high), then its About entry by its key.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" "$(scaled 40)" $((HEIGHT - $(scaled 80))) click 3
    shot "$((n + 2))-context-menu"
    xdotool key a
    local about
    about=$(xdotool search --sync --onlyvisible --name '^About Corvane Calculator$' | head -1)
    shot "$((n + 3))-about-box"
    xdotool windowactivate --sync "$about" key Return
}

# Prints the id of the first visible window whose name matches, once there is one. (A search
# with --sync fails when a window goes while it looks, as Wine's do around its dialogs.)
look_await() {
    local found=""
    while [ -z "$found" ]; do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$found" ] || sleep 0.3
    done
    echo "$found"
}

# Opens Save Record (Ctrl+S) and shoots it as N-save-record-dialog with the suggested name, then
# as (N+1)-save-record-typed-text with a name typed and the text type chosen; cancels it.
look_save_record_dialog() {
    local n=$1 dialog
    xdotool windowactivate --sync "$window" key ctrl+s
    dialog=$(look_await '^Save Record$')
    shot "$n-save-record-dialog"
    xdotool key End shift+Home
    xdotool type --delay 20 "W-manual"
    xdotool key Tab Down # the file type list: Text record
    shot "$((n + 1))-save-record-typed-text"
    xdotool key Escape
    sleep 1
    if xdotool search --onlyvisible --name '^Save Record$' >/dev/null 2>&1; then
        xdotool windowactivate --sync "$dialog" key alt+F4
    fi
}

# Closes the calculator as the user does (Close, Alt+C).
look_close() {
    sleep 1
    xdotool windowactivate --sync "$window" key alt+c
}

# Opens the Connect dialog (Ctrl+K), shoots it as NAME and leaves it open; sets `dialog`.
look_connect_dialog() {
    xdotool windowactivate --sync "$window" key ctrl+k
    dialog=$(xdotool search --sync --onlyvisible --name '^Connect to the Prober$' | head -1)
    shot "$1"
}
