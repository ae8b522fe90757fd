# Shared by the GUI scripts that run the program in a fix-cycle prefix
# (sourced after fix_cycle_common.bash's setup_cycle): the driver, screenshots
# of the main window, page and message-box expectations, start and stop.
#
#   source gui_common.bash; gui_setup [SHOT_PREFIX]; start_app; expect_page Home; shoot name; stop_app

# gui_setup [SHOT_PREFIX]: screenshots are named SHOT_PREFIX<name>.png.
gui_setup() {
    driver=$build/bin/gui_driver.exe
    shots=$build/artifacts/screenshots
    shot_prefix=${1:-}
    display=$(cat "$build/.xvfb.display" 2>/dev/null)
    mkdir -p "$shots"
    app_pid=
    trap 'stop_app' EXIT
}

# Asked before the window leaves findings that are not fixed for another page, and before it closes.
leave_question='The found errors are not fixed yet. Leave this page?'
close_question='Close Veltrane? The found errors are not fixed yet.'
# Asked before a scan stops (Yes stops, No, the default, keeps scanning).
stop_question=$'Stop scanning?\nThe results show what was found so far.'

drive() { "$run" "$driver" "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# user_task_names: weekly_task and logon_task, this user's tasks as the driver names them.
user_task_names() {
    local sid
    sid=$(drive user-sid) || fail "no user SID"
    weekly_task="Veltrane\\Weekly Scan $sid"
    logon_task="Veltrane\\Start at Logon $sid"
}

# shoot NAME: the main window (and a message box over it) as NAME.png.
shoot() {
    drive park-mouse >/dev/null
    sleep 0.7
    # The window's rectangle, asked again while a page switch is still painting.
    local rect= _
    for _ in 1 2 3 4 5; do
        rect=$(drive rect) && [ -n "$rect" ] && break
        sleep 0.5
    done
    DISPLAY=$display import -window root -crop "$rect" +repage "$shots/$shot_prefix$1.png" ||
        fail "screenshot $1 (window at '$rect')"
}

# shoot_screen NAME: the whole screen, for a state with a message box on top.
shoot_screen() { DISPLAY=$display import -window root "$shots/$shot_prefix$1.png" || fail "screenshot $1"; }

expect_page() {
    local page
    drive wait-page "$1" "${2:-30000}" >/dev/null && return
    # A second look, in case the driver itself failed rather than the wait.
    page=$(drive page)
    [ "$page" = "$1" ] || fail "expected page $1, got $page"
    echo "(page $1 seen only at the second look)"
}

# expect_box BUTTON TEXT: a message box says TEXT; BUTTON (1 OK, 2 Cancel, 6 Yes, 7 No) answers it.
expect_box() {
    local said
    said=$(drive answer "$1" 60000) || { fail "no message box '$2'"; return; }
    [ "$said" = "$2" ] || fail "message box said '$said', expected '$2'"
}

# expect_restore_box BUTTON: the restore question names a backup and its date, No its default.
expect_restore_box() {
    local said default
    default=$(drive box-default 60000)
    said=$(drive answer "$1" 60000) || { fail "no restore question"; return; }
    case $said in 'Restore the backup '?*' of '?*$'?\nThe registry entries it holds are written back.') ;;
        *) fail "the restore question said '$said'" ;; esac
    [ "$default" = '&No' ] || fail "the restore question's default button: $default"
}

# wait_focus "ID TEXT": the program's focused control becomes that one (the
# focus comes back only once the window is active again after a message box).
wait_focus() {
    local _
    for _ in $(seq 40); do
        [ "$(drive focus)" = "$1" ] && return
        sleep 0.25
    done
    fail "focus: '$(drive focus)', expected '$1'"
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
    # Unfixed findings: closing asks first.
    drive wait-gone 3000 >/dev/null || [ "$(drive box 10000)" != "$close_question" ] || drive answer 6 5000 >/dev/null
    drive wait-gone 30000 >/dev/null || { fail "main window did not close"; kill "$app_pid" 2>/dev/null; }
    wait "$app_pid" 2>/dev/null
    app_pid=
}
