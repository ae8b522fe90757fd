# Sourced by the script tests. A missing prerequisite skips the test (exit 77)
# on a developer's machine, and fails it under CI=true, where tools/setup.sh
# must have installed everything a test calls.
missing_prerequisite() {
    echo "missing prerequisite: $*" >&2
    if [ "${CI:-}" = true ]; then exit 1; fi
    exit 77
}

# require_program NAME [WHAT]: NAME must be on the path.
require_program() {
    command -v "$1" >/dev/null || missing_prerequisite "${2:-$1}"
}

# require_file PATH...: each built file must exist.
require_file() {
    local f
    for f in "$@"; do [ -f "$f" ] || missing_prerequisite "$f"; done
}

# ImageMagick's screen grabber, not a namesake of another package.
require_imagemagick_import() {
    require_program import "ImageMagick's import"
    import -version 2>/dev/null | grep -q ImageMagick || missing_prerequisite "ImageMagick's import (found another program named import)"
}

# hold_wine_server PREFIX: from now until release_wine_server (or the script's
# end), PREFIX's Wine server stays up, so state that only the running server
# holds (key security descriptors) lasts the whole test. The prefix must
# exist: the server that made it or ran the last program is let go first,
# then one that never times out takes its place. Release it before removing
# the prefix: a server whose prefix is gone can no longer be found to stop.
hold_wine_server() {
    held_wine_prefix=$1
    WINEPREFIX=$held_wine_prefix wineserver -w
    WINEPREFIX=$held_wine_prefix wineserver -p </dev/null >/dev/null 2>&1
    export VELTRANE_SERVER_HELD=1
    trap release_wine_server EXIT
}
release_wine_server() {
    [ -n "${held_wine_prefix:-}" ] || return 0
    WINEPREFIX=$held_wine_prefix wineserver -k 2>/dev/null
    WINEPREFIX=$held_wine_prefix wineserver -w
    held_wine_prefix=
    unset VELTRANE_SERVER_HELD
}
