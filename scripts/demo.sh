#!/usr/bin/env bash
# Drives the emulated host with the add-on on the sample project: opens and closes the palette
# with the menu command and shows what the host reports after each step.
# Usage: scripts/demo.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: scripts/demo.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
host="$build/bin/dornavel-host"
[[ -x $host ]] || { echo "demo: $host is not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dornavel-demo-XXXXXX")
trap 'rm -rf "$work"' EXIT

# One member of a flat JSON object text, e.g. member '"visible"' of the palette object.
member() { sed -n "s/.*$1:\([^,}]*\).*/\1/p" <<<"$2"; }

describe() {
    local command=$1 answer=$2
    if [[ $answer != '{"ok":true'* ]]; then
        echo "    failed: $answer"
        return 1
    fi
    case $command in
    state)
        local palette center
        palette=$(sed -n 's/.*"palette":{\([^}]*\)}.*/\1/p' <<<"$answer")
        center=$(sed -n 's/.*"center":\(\[[^]]*\]\|null\).*/\1/p' <<<"$answer")
        echo "    palette exists: $(member '"exists"' "$palette")"
        echo "    palette visible: $(member '"visible"' "$palette")"
        echo "    menu item checked: $(member '"menuChecked"' "$palette")"
        echo "    model centre: $center"
        echo "    front window: $(member '"frontWindow"' "$answer" | tr -d '"')"
        echo "    pages loaded: $(sed -n 's/.*"loadedURLs":\(\[[^]]*\]\).*/\1/p' <<<"$answer")"
        echo "    call-backs sent to the page: $(sed -n 's/.*"executedJS":\(\[[^]]*\]\).*/\1/p' <<<"$answer")"
        echo "    host calls refused for their thread: $(sed -n 's/.*"threadViolations":\(\[[^]]*\]\).*/\1/p' <<<"$answer")"
        ;;
    *) echo "    ok" ;;
    esac
}

echo "Dornavel demo: the add-on in the emulated host, on Samples/SmallHouse.json"
coproc HOST { exec "$host" --project "$root/Samples/SmallHouse.json" --data-root "$work/data" \
    --temp-root "$work/temp" 2>"$work/host.log"; }
host_pid=$HOST_PID  # bash forgets HOST_PID once the host has ended
status=0
# Opening the project again shows the add-on keeping the model's centre and telling the page.
commands=(state menu state menu state menu state "open-project $root/Samples/SmallHouse.json" state quit)
for command in "${commands[@]}"; do
    echo "> $command"
    printf '%s\n' "$command" >&"${HOST[1]}"
    if ! IFS= read -r -t 60 answer <&"${HOST[0]}"; then
        echo "    no answer; the host said:" >&2
        cat "$work/host.log" >&2
        exit 1
    fi
    describe "$command" "$answer" || status=1
done
wait "$host_pid" || status=$?
if [[ $status -ne 0 ]]; then
    echo "demo: failed (status $status); the host said:" >&2
    cat "$work/host.log" >&2
    exit 1
fi
echo "demo: done"
