# Shared by the GUI scripts that run the program in a fix-cycle prefix
# (sourced after fix_cycle_common.bash's setup_cycle): the driver, screenshots
# of the main window, page and message-box expectations, start and stop.
#
#   source gui_common.bash; gui_setup; start_app; expect_page Home; shoot name; stop_app

gui_setup() {
    driver=$build/bin/gui_driver.exe
    shots=$build/artifacts/screenshots
    mkdir -p "$shots"
    app_pid=
    trap 'stop_app' EXIT
}

drive() { "$run" "$driver" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# shoot NAME: the main window (and a message box over it) as NAME.png.
shoot() {
    drive park-mouse >/dev/null
    sleep 0.7
    local display
    display=$(cat "$build/.xvfb.display" 2>/dev/null)
    DISPLAY=$display import -window root -crop "$(drive rect)" +repage "$shots/$1.png" || fail "screenshot $1"
}

expect_page() { drive wait-page "$1" "${2:-10000}" >/dev/null || fail "expected page $1, got $(drive page)"; }

# expect_box BUTTON TEXT: a message box says TEXT; BUTTON (1 OK, 2 Cancel, 6 Yes, 7 No) answers it.
expect_box() {
    local said
    said=$(drive answer "$1" 20000) || { fail "no message box '$2'"; return; }
    [ "$said" = "$2" ] || fail "message box said '$said', expected '$2'"
}

# start_app [ARGUMENTS...]: starts the program and waits for its window.
start_app() {
    "$run" "$app/Veltrane.exe" "$@" >/dev/null 2>&1 &
    app_pid=$!
    drive wait-main 60000 >/dev/null || fail "main window did not show"
}

stop_app() {
    [ -n "$app_pid" ] || return
    drive close >/dev/null
    drive wait-gone 30000 >/dev/null || { fail "main window did not close"; kill "$app_pid" 2>/dev/null; }
    wait "$app_pid" 2>/dev/null
    app_pid=
}
