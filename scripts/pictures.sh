#!/usr/bin/env bash
# Refreshes the README's pictures in docs/images from the demo: the reference page at a palette's
# size and at full width, the demo's PNG plan of the floor plan, and the demo's index page (shot by
# the console's Chromium). The other pictures there come from the drawing engine's tests.
# Usage: scripts/pictures.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: scripts/pictures.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
images="$root/docs/images"
work=$(mktemp -d "${TMPDIR:-/tmp}/dornavel-pictures-XXXXXX")
trap 'rm -rf "$work"' EXIT

demo() {
    local size=$1 folder=$2
    if ! env -u HEADED DEMO_SIZE="$size" bash "$root/scripts/demo.sh" "$build" "$folder" >"$work/demo-$size.log" 2>&1; then
        cat "$work/demo-$size.log" >&2
        exit 1
    fi
}
demo 400x700 "$work/palette"
demo 1280x800 "$work/wide"

cp "$work/palette/06-published.png" "$images/reference-page-palette.png"
cp "$work/wide/08-exported.png" "$images/reference-page-wide.png"
cp "$work/palette/09-plan.png" "$images/demo-floor-plan.png"
answers=$(printf 'menu\nscreenshot %s\nquit\n' "$images/demo-index.png" |
    "$build/bin/dornavel-host" --browser chromium --browser-size 1100x1300 \
        --webapp "file://$work/palette/index.html" 2>"$work/index-shot.log")
if [[ $(grep -c '"ok":true' <<<"$answers") -ne 3 ]]; then
    echo "pictures: the index page was not shot: $answers" >&2
    cat "$work/index-shot.log" >&2
    exit 1
fi
for picture in reference-page-palette reference-page-wide demo-floor-plan demo-index; do
    echo "pictures: docs/images/$picture.png ($(stat -c %s "$images/$picture.png") bytes)"
done
