# Sourced by the tests that need a real screen under Wine. start_xvfb: starts a private virtual
# screen (1600x1100) on a free display, exports DISPLAY and sets xvfb_pid; returns 1 when none
# can be had. The caller ends it (kill "$xvfb_pid").
start_xvfb() {
    local n display=""
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            display=:$n
            break
        fi
    done
    [ -n "$display" ] || return 1
    Xvfb "$display" -screen 0 1600x1100x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    for _ in $(seq 50); do
        xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}
