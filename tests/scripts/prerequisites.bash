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
