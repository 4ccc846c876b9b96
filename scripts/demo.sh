#!/usr/bin/env bash
# The demo: the add-on in the emulated host on the sample project, first on the console alone (the
# palette opened and closed by its menu command), then with the reference web app in Chromium at a
# palette's size against the service stand-in on loopback, used as a person would: the access
# token typed once; snapshots of the 3D view that become viewpoints with their pictures, one of
# them restored; three views published (one the host's publisher fails on) with a status for each
# document, and a run the service refuses shown as failed; the project exported as IFC with the
# property mapping, uploaded, and read back by web-ifc; the floor plan as PNG, JPEG and PDF plans;
# a plan refused with the 3D window in front; two of the service's models imported and merged,
# their downloads held half-way to show their progress in the page and in the console's jobs; a
# BCF test case opened on the architectural model in the page's topics panel, its viewpoint
# restored, the current view added and the topics saved as a new archive (and one view refused).
# Last, the page follows the host's selection, and the same page from another origin is refused.
#
# Everything it makes stays in the output folder (default: demo-output/ at the repository root,
# emptied at the start): a screenshot of the page after each step, the snapshot as the service
# stored it, the plans, the published documents rendered, a summary of the exported IFC, the logs,
# and index.html, which shows the steps in order. Its path is the last line printed.
#
# Usage: scripts/demo.sh BUILD_DIR [OUTPUT_DIR]
#   DEMO_SIZE=WIDTHxHEIGHT  the palette browser's size (default 400x700)
#   HEADED=1                Chromium in a window, where a display exists
set -euo pipefail

build=${1:?usage: scripts/demo.sh BUILD_DIR [OUTPUT_DIR]}
root=$(cd "$(dirname "$0")/.." && pwd)
out=${2:-$root/demo-output}
size=${DEMO_SIZE:-400x700}
host="$build/bin/dornavel-host"
service="$build/bin/dornavel-service"
[[ -x $host ]] || { echo "demo: $host is not built" >&2; exit 1; }
[[ -x $service ]] || { echo "demo: $service is not built" >&2; exit 1; }
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "demo: DEMO_SIZE must read WIDTHxHEIGHT, not \"$size\"" >&2; exit 1; }
command -v node >/dev/null || { echo "demo: node is missing (scripts/setup.sh installs it)" >&2; exit 1; }

# The output folder is emptied only when it is ours (it holds the demo's mark) or empty, so a
# mistyped path never loses anything.
marker=.dornavel-demo-output
if [[ -d $out && -n $(ls -A "$out") && ! -f $out/$marker ]]; then
    echo "demo: $out holds files the demo did not make; give an empty or new folder" >&2
    exit 1
fi
mkdir -p "$out"
find "$out" -mindepth 1 -delete
touch "$out/$marker"
mkdir -p "$out/logs"
out=$(cd "$out" && pwd)

browser_options=(--browser chromium --browser-size "$size")
if [[ ${HEADED:-} == 1 ]]; then
    if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
        browser_options+=(--headed)
    else
        echo "demo: HEADED=1, but there is no display (DISPLAY, WAYLAND_DISPLAY): Chromium runs headless"
    fi
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dornavel-demo-XXXXXX")
service_pid=""
web_pid=""
cleanup() {
    local status=$?
    [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
    [[ -n $web_pid ]] && kill "$web_pid" 2>/dev/null && wait "$web_pid" 2>/dev/null
    rm -rf "$work"
    # A failed run still shows what it did, up to the failure.
    if [[ $status -ne 0 && -s ${story:-} ]] && node "$root/scripts/demo-story.js" index "$story" "$out" 2>/dev/null; then
        echo "demo: failed; what it did up to then: $out/index.html" >&2
    fi
}
trap cleanup EXIT

# ---- the story: one record a line, which scripts/demo-story.js turns into index.html
story="$out/logs/story.txt"
: >"$story"
record() { local IFS=$'\t'; printf '%s\n' "$*" >>"$story"; }
say() {
    printf '%s\n' "$1"
    record console "$1"
}
step() {
    echo
    echo "== $1"
    record step "$1" "${2:-}"
}
picture_count=0

# One member of a flat JSON object text, e.g. member '"visible"' of the palette object.
member() { sed -n "s/.*$1:\([^,}]*\).*/\1/p" <<<"$2"; }

describe() {
    local command=$1 answer=$2
    if [[ $answer != '{"ok":true'* ]]; then
        say "    failed: $answer"
        return 1
    fi
    case $command in
    state)
        local palette
        palette=$(sed -n 's/.*"palette":{\([^}]*\)}.*/\1/p' <<<"$answer")
        say "    palette exists: $(member '"exists"' "$palette"), visible: $(member '"visible"' "$palette"), menu item checked: $(member '"menuChecked"' "$palette")"
        say "    front window: $(member '"frontWindow"' "$answer" | tr -d '"'); model centre: $(sed -n 's/.*"center":\(\[[^]]*\]\|null\).*/\1/p' <<<"$answer")"
        # The progress reports counted, the fixed call-backs listed.
        say "    call-backs sent to the page: $(python3 -c 'import json, sys
executed = json.load(sys.stdin).get("executedJS", [])
reports = [text for text in executed if text.startswith("if (typeof DornavelProgress")]
print(json.dumps([text for text in executed if text not in reports]) + (" and %d progress reports (DornavelProgress)" % len(reports) if reports else ""))' <<<"$answer")"
        say "    project: $(sed -n 's/.*"project":{"name":\("[^"]*"\).*/\1/p' <<<"$answer"), $(member '"elementCount"' "$answer") elements"
        say "    IFC presets: $(grep -o '"name":"Dornavel Ifc Property Mapping Export Preset Name"' <<<"$answer" | wc -l), with $(grep -o '"ifcType"' <<<"$answer" | wc -l) property mappings; undo steps \"Create Element\": $(grep -o '"title":"Create Element"' <<<"$answer" | wc -l)"
        if [[ $answer == *'"cuttingPlanes":{"on":true'* ]]; then
            say "    cutting planes on: $(sed -n 's/.*"cuttingPlanes":{"on":true,"planes":\(\[\[[^]]*\]\(,\[[^]]*\]\)*\]\).*/\1/p' <<<"$answer") (pa, pb, pc, pd: the side where pa·x + pb·y + pc·z > pd is cut away)"
        fi
        say "    dialogs shown: $(grep -o '"resourceId":[0-9]*,"title":"[^"]*"' <<<"$answer" | sed 's/"resourceId":\([0-9]*\),"title":\("[^"]*"\)/\1 \2/' | paste -sd ',' - | sed 's/,/, /g'); alerts: $(sed -n 's/.*"alerts":\(\[[^]]*\]\).*/\1/p' <<<"$answer")"
        ;;
    jobs*)
        say "    threads running: $(sed -n 's/.*"threads":\(\[[^]]*\]\).*/\1/p' <<<"$answer"), keep-in-memory requests: $(member '"keepInMemory"' "$answer")"
        local transfer
        while IFS= read -r transfer; do
            say "    $transfer"
        done < <(python3 -c 'import json, sys
for t in json.loads(sys.argv[1]).get("transfers", []):
    print("%s %s on thread %s: %d of %s bytes, %d bytes a second" % (t["kind"], t["name"], t["thread"], t["done"], t["total"] or "unknown", t["rate"]))' "$answer")
        ;;
    js*)
        local value=${answer#\{\"ok\":true,\"value\":}
        say "    ${value%\}}"
        ;;
    screenshot*) ;;
    browser | wait-js* | fault* | clear-faults) say "    $answer" ;;
    *) say "    ok" ;;
    esac
}

# The page's last js answer as text: a JSON string's content, anything else as it is.
last_value=""
remember_value() {
    local value=${1#\{\"ok\":true,\"value\":}
    value=${value%\}}
    if [[ $value == \"*\" ]]; then
        value=${value#\"}
        value=${value%\"}
    fi
    last_value=$value
}

# Keeps FILE in the output folder as NAME, on the index page as a picture or a link.
keep() {
    local file=$1 name=$2 caption=$3
    cp "$file" "$out/$name"
    say "    kept $(basename "$file") as $name ($(stat -c %s "$file") bytes)"
    if [[ $name == *.png || $name == *.jpg ]]; then record picture "$name" "$caption" file; else record link "$name" "$caption"; fi
}

# The one file of the service's store that PATTERN (relative to its root, a glob; {value} is the
# last js answer) names.
stored() {
    local pattern=${1//\{value\}/$last_value}
    local matches=()
    local file IFS=''  # the pattern is globbed, not split at its blanks
    for file in "$work"/service/$pattern; do
        [[ -f $file ]] && matches+=("$file")
    done
    if [[ ${#matches[@]} -ne 1 ]]; then
        echo "demo: the service holds ${#matches[@]} files named $pattern" >&2
        record console "    the service holds ${#matches[@]} files named $pattern"
        return 1
    fi
    printf '%s\n' "${matches[0]}"
}

# Demo actions between console commands (lines that start with "@"):
#   @step CAPTION [TEXT]     a new step of the story
#   @shot NAME CAPTION       a screenshot of the page
#   @keep PATTERN NAME CAPTION   a stored file kept as it is (a picture when NAME ends in .png/.jpg)
#   @pdf PATTERN NAME CAPTION    a stored PDF kept, and its first page rendered with pdftoppm
#   @ifc PATTERN NAME CAPTION    a stored IFC file kept, and web-ifc's reading of it summarised
#   @file PATH NAME CAPTION      a file the host made kept as it is ({value} is the last js answer)
#   @bcf PATH NAME CAPTION       a BCF archive summarised in NAME.txt, and linked (copied in when
#                                it lies outside the output folder)
#   @bcf-snapshot PATH NAME CAPTION  the first viewpoint's snapshot of a BCF archive, as NAME
#   @service COMMAND         a control command of the service stand-in
action() {
    local line=$1 verb caption file name pattern
    verb=${line%% *}
    line=${line#"$verb"}
    line=${line# }
    case $verb in
    @step)
        caption=${line%%$'\t'*}
        [[ $line == *$'\t'* ]] && name=${line#*$'\t'} || name=""
        step "$caption" "$name"
        ;;
    @shot)
        name=${line%% *}
        caption=${line#* }
        send_line "screenshot $out/$name.png" || return 1
        if [[ $answer != '{"ok":true'* ]]; then
            say "    no screenshot: $answer"
            return 1
        fi
        picture_count=$((picture_count + 1))
        record picture "$name.png" "$caption" page
        ;;
    @keep | @pdf | @ifc)
        IFS='|' read -r pattern name caption <<<"$line"
        file=$(stored "$pattern") || return 1
        case $verb in
        @keep) keep "$file" "$name" "$caption" ;;
        @pdf)
            cp "$file" "$out/$name.pdf"
            # A failed step inside an action does not end the demo by itself (the action's
            # caller tests its status), so each one says so and fails the action.
            if ! pdftoppm -png -singlefile -scale-to 900 "$file" "$out/$name"; then
                say "    pdftoppm could not render $(basename "$file")"
                return 1
            fi
            say "    kept $(basename "$file") as $name.pdf: $(pdfinfo "$file" | grep -E '^(Pages|Page size):' | tr -s ' ' | paste -sd ',' -), page 1 rendered as $name.png"
            record picture "$name.png" "$caption" file
            record link "$name.pdf" "the PDF as the service stored it"
            ;;
        @ifc)
            cp "$file" "$out/$name.ifc"
            if ! node "$root/Tests/Tools/web-ifc-products.js" "$file" >"$work/products.json" 2>"$out/logs/web-ifc.log" ||
                ! node "$root/scripts/demo-story.js" ifc-summary "$work/products.json" >"$out/$name.txt"; then
                say "    web-ifc could not read $(basename "$file"): $(grep -m 1 "Error" "$out/logs/web-ifc.log") (scripts/setup.sh installs web-ifc)"
                return 1
            fi
            say "    kept $(basename "$file") as $name.ifc; web-ifc's reading summarised in $name.txt"
            record text "$name.txt" "$caption"
            record link "$name.ifc" "the IFC file as the service stored it"
            ;;
        esac
        ;;
    @file | @bcf | @bcf-snapshot)
        IFS='|' read -r file name caption <<<"$line"
        file=${file//\{value\}/$last_value}
        if [[ ! -f $file ]]; then
            say "    there is no file $file"
            return 1
        fi
        case $verb in
        @file) keep "$file" "$name" "$caption" ;;
        @bcf)
            python3 "$root/scripts/demo-bcf.py" summary "$file" >"$out/$name.txt" || return 1
            if [[ $file != "$out"/* ]]; then
                cp "$file" "$out/$(basename "$file")"
                file="$out/$(basename "$file")"
            fi
            say "    $(head -n 1 "$out/$name.txt"); summarised in $name.txt"
            record text "$name.txt" "$caption"
            record link "${file#"$out"/}" "the BCF archive"
            ;;
        @bcf-snapshot)
            python3 "$root/scripts/demo-bcf.py" snapshot "$file" "$out/$name" || return 1
            say "    the snapshot of $(basename "$file") kept as $name ($(stat -c %s "$out/$name") bytes)"
            record picture "$name" "$caption" file
            ;;
        esac
        ;;
    @service)
        say "> service: $line"
        printf '%s\n' "$line" >&"$service_in"
        local answer
        IFS= read -r -t 30 answer <&"$service_out" || answer="(no answer)"
        say "    $answer"
        ;;
    *)
        say "demo: unknown action $verb"
        return 1
        ;;
    esac
}

# One line to the host, its answer into $answer; false when none came.
send_line() {
    printf '%s\n' "$1" >&"${HOST[1]}"
    if ! IFS= read -r -t 120 answer <&"${HOST[0]}"; then
        echo "    no answer; the host said:" >&2
        cat "$host_log" >&2
        return 1
    fi
}

# run_host LOG HOST-ARGUMENTS... -- COMMANDS...: one console session, every command shown with
# its answer. A command may carry its own shown text after a tab (to keep the token off the screen).
run_host() {
    host_log=$1
    shift
    local arguments=()
    while [[ $1 != -- ]]; do
        arguments+=("$1")
        shift
    done
    shift
    coproc HOST { exec "$host" "${arguments[@]}" 2>"$host_log"; }
    local host_pid=$HOST_PID  # bash forgets HOST_PID once the host has ended
    local status=0 line command shown
    for line in "$@"; do
        if [[ $line == @* ]]; then
            action "$line" || status=1
            continue
        fi
        # "again N TEXT COMMAND": COMMAND up to N times, until its answer holds TEXT (a page that
        # navigates by itself has its new document a moment later).
        local tries=1 expected="" try
        if [[ $line == again\ * ]]; then
            read -r _ tries expected line <<<"$line"
        fi
        command=${line%%$'\t'*}
        shown=${line#*$'\t'}
        say "> $shown"
        for ((try = 1; try <= tries; ++try)); do
            send_line "$command" || return 1
            [[ -z $expected || $answer == *"$expected"* ]] && break
        done
        describe "$shown" "$answer" || status=1
        [[ $command == js* ]] && remember_value "$answer"
    done
    wait "$host_pid" || status=$?
    if [[ $status -ne 0 ]]; then
        echo "demo: failed (status $status); the host said:" >&2
        cat "$host_log" >&2
        return 1
    fi
}

echo "Dornavel demo: the add-on in the emulated host, on Samples/SmallHouse.json"
step "The palette, opened and closed by its menu command" \
    "The console host alone, its palette's page in-process: the menu command creates the palette, hides it and shows it again; opening the project again tells the page."
run_host "$out/logs/host-console.log" --project "$root/Samples/SmallHouse.json" --data-root "$work/data" \
    --temp-root "$work/temp" -- \
    state menu state menu state menu "open-project $root/Samples/SmallHouse.json" state quit

step "The service stand-in starts, and a server for the page" \
    "dornavel-service on loopback with a token of this run and the two sample models as resources, answering the page's own requests only for the page's origin."
# The page is served on a port known before the service starts, since the service answers the
# page's own requests (listings, thumbnails) only for that origin.
mkfifo "$work/web.in" "$work/service.in" "$work/service.out"
python3 "$root/scripts/serve-folder.py" --until-input-ends "$root/WebApp" <"$work/web.in" >"$work/web.out" 2>"$out/logs/web.log" &
web_pid=$!
exec {web_in}>"$work/web.in"
for _ in $(seq 100); do [[ -s $work/web.out ]] && break; sleep 0.1; done
web_url=$(head -n 1 "$work/web.out")
[[ $web_url == http://127.0.0.1:* ]] || { echo "demo: the page server did not start:" >&2; cat "$out/logs/web.log" >&2; exit 1; }
origin=${web_url%/}
say "  the page at ${web_url}index.html"
# A token of this run only; it is handed to the page and never shown.
token=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
"$service" --token "$token" --root "$work/service" --page-origin "$origin" \
    --seed "$root/Samples/Annex.ifc" --seed "$root/Samples/SmallHouse.ifc" \
    <"$work/service.in" >"$work/service.out" 2>"$out/logs/service.log" &
service_pid=$!
exec {service_in}>"$work/service.in" {service_out}<"$work/service.out"
if ! IFS= read -r -t 30 service_url <&"$service_out"; then
    echo "demo: the service did not start:" >&2
    cat "$out/logs/service.log" >&2
    exit 1
fi
say "  the service at $service_url, answering pages of $origin"
# One line "ID FILE" per seeded model.
IFS=' ' read -r -t 30 annex_id _ <&"$service_out"
IFS=' ' read -r -t 30 house_id _ <&"$service_out"
say "  seeded models: Annex.ifc as resource $annex_id, SmallHouse.ifc as resource $house_id"

type_token="js (() => { document.getElementById('access-project').value = 'demo-project'; const field = document.getElementById('access-token'); field.value = '$token'; document.getElementById('access-use').click(); return field.value === '' && !document.documentElement.outerHTML.includes('$token') ? 'taken; its field is empty and the page does not show it' : 'the token is still on the page'; })()"
shown_type_token="js (the token typed into its field, then Use)"
run_host "$out/logs/host-chromium.log" "${browser_options[@]}" --webapp "${web_url}index.html" \
    --service "$service_url" --project "$root/Samples/SmallHouse.json" --data-root "$work/data" --temp-root "$work/temp" -- \
    "@step The palette opens with the reference page	The menu command opens the palette; the page connects to the host, names the project and lists its publisher sets at once." \
    menu \
    "js DornavelApp.ready().then(() => document.getElementById('bridge-state').textContent + ' Project: ' + document.getElementById('project-name').textContent)" \
    "@shot 01-opened The page as it opens, at the palette's size" \
    "@step The access token, typed once	The token is typed into its field and taken: the field is emptied, the page keeps it in memory and sends it only in request headers." \
    "$type_token	$shown_type_token" \
    "@shot 02-access The token is set and not shown" \
    "@step A snapshot of the 3D view becomes a viewpoint	The host saves the 3D window and uploads it; InsertViewpoint() follows; the page captures the viewpoint and fetches its picture from the service (GET /resource/ID with the token in the headers) as its thumbnail." \
    "window 3d" \
    "js DornavelViewpoints.snapshotWithPicture().then(v => 'viewpoint ' + v.number + ', picture ' + v.imageId + ': ' + v.picture + v.reason)" \
    "js DornavelViewpoints.list()[0].imageId" \
    "@keep resources/{value}|03-snapshot.png|The snapshot as the service stored it" \
    "@shot 03-viewpoint The viewpoint with its thumbnail" \
    "@step A second viewpoint from closer by, and the first one restored	The camera moves closer (here by SelectViewpoint) and the user selects a window; a second snapshot; then a click on the first viewpoint restores its camera and its empty selection in the 3D window." \
    "js DORNAPI.SelectViewpoint({cameraType: 0, location: {x: 13, y: -5, z: 5}, direction: {x: -8, y: 9, z: -3.5}, up: {x: 0, y: 0, z: 1}, cameraFactor: 45, visibility: true, selectedGlobalIds: [], visbilityExceptionGlobalIds: [], sections: []})" \
    "select B5510A61-DE08-41D1-AF74-D8B37631301C" \
    "js DornavelViewpoints.snapshotWithPicture().then(v => 'viewpoint ' + v.number + ', picture ' + v.imageId + ': ' + v.picture + v.reason)" \
    "js DornavelViewpoints.list()[1].imageId" \
    "@keep resources/{value}|04-snapshot-closer.png|The second snapshot as the service stored it" \
    "js document.querySelector('.viewpoint[data-number=\"1\"] .viewpoint-card').click(), new Promise(resolve => setTimeout(() => resolve(document.getElementById('viewpoints-status').textContent), 300))" \
    "@shot 04-viewpoints Two viewpoints; the first restored" \
    "@step The publisher sets, shown as the page opened	The tree of the first set: folders without boxes, a box on each leaf." \
    "js DornavelApp.showPanel('publishing') && DornavelPublishing.state.sets.map(set => set.title).join(', ')" \
    "@shot 05-publisher-sets The publisher sets and the tree of the first" \
    "@step Three views published; the host's publisher fails on one	The host fails on Section A-A (its report dialog is closed by the user); the other two are prepared and uploaded, each document with its status, its id and the bar of its upload as the add-on reported it." \
    "publisher-fail 9E90F11A-4121-4CC1-842D-1F2ED00289CE" \
    "dialog-answer ok" \
    "js DornavelPublishing.tick(['Ground Floor Plan', 'Roof Plan', 'Section A-A']).join(', ')" \
    "js DornavelPublishing.publishTicked().then(run => run.uploaded + ' uploaded, ' + run.failed + ' failed: ' + document.getElementById('publish-status').textContent)" \
    "publisher-fail none" \
    "js Array.from(document.querySelectorAll('#publish-documents .document')).map(row => row.querySelector('.document-title').textContent + ': ' + (row.querySelector('progress') ? 'bar ' + row.querySelector('.job-count').textContent : 'no bar')).join('; ')" \
    "js DornavelPublishing.saveHistory()" \
    "@pdf documents/*/Ground Floor Plan.pdf|06-published-ground-floor-plan|The published Ground Floor Plan, page 1" \
    "@pdf documents/*/Roof Plan.pdf|06-published-roof-plan|The published Roof Plan, page 1" \
    "js DornavelApp.reveal('publish-status')" \
    "@shot 06-published Two documents uploaded, one failed with its reason" \
    "@step The service refuses the uploads: the run is shown as failed	The stand-in answers every document upload with 503; the add-on ends the run with no id, and the page reports it failed." \
    '@service fault /v1/document {"status":503,"body":"busy"}' \
    "js DornavelPublishing.tick(['Ground Floor Plan']).join(', ')" \
    "js DornavelPublishing.publishTicked().then(run => run.uploaded + ' uploaded, ' + run.failed + ' failed: ' + document.getElementById('publish-status').textContent)" \
    '@service clear-faults' \
    "js DornavelApp.reveal('publish-status')" \
    "@shot 07-publish-refused A run without an uploaded document, failed" \
    "@step The project exported as IFC with the property mapping	The user chooses the mapping file; the host makes the export preset, saves the project as IFC and uploads it. web-ifc, an IFC reader independent of the host's, reads the uploaded file back." \
    "file-dialog-answer $root/Samples/PropertyMapping.xml" \
    "js DornavelApp.showPanel('models') && DornavelModels.openMappingFile().then(path => path.split('/').pop())" \
    "js document.getElementById('model-folder').value = 'demo-models', document.getElementById('model-file').value = 'SmallHouse', DornavelModels.exportFromForm().then(result => document.getElementById('export-status').textContent)" \
    "@ifc documents/*/SmallHouse.ifc|08-export|The exported IFC as web-ifc reads it" \
    state \
    "@shot 08-exported The export uploaded" \
    "@step Plans of the floor plan: PNG, JPEG and PDF	The host saves the floor plan in each kind; the page uploads each under its own name (a \"/\" becomes \"_\")." \
    "window floorplan" \
    "js DornavelApp.showPanel('plans') && (document.getElementById('plan-folder').value = 'demo-plans', document.getElementById('plan-name').value = 'Small House/ground floor')" \
    "js document.getElementById('plan-type').value = '2', DornavelPlans.makeFromForm().then(r => r.ok ? 'uploaded as ' + JSON.parse(r.documents)[0].name : 'not uploaded')" \
    "js document.getElementById('plan-type').value = '3', DornavelPlans.makeFromForm().then(r => r.ok ? 'uploaded as ' + JSON.parse(r.documents)[0].name : 'not uploaded')" \
    "js document.getElementById('plan-type').value = '4', DornavelPlans.makeFromForm().then(r => r.ok ? 'uploaded as ' + JSON.parse(r.documents)[0].name : 'not uploaded')" \
    "@keep documents/*/Small House_ground floor.png|09-plan.png|The PNG plan as the host made it" \
    "@keep documents/*/Small House_ground floor.jp*g|09-plan.jpg|The JPEG plan as the host made it" \
    "@pdf documents/*/Small House_ground floor.pdf|09-plan-pdf|The PDF plan, page 1 rendered by pdftoppm" \
    "@shot 09-plans Three plans uploaded" \
    "@step A plan refused: the 3D window is in front	The host says so in its own message (which the page cannot read) and makes no plan; the page says what failed." \
    "window 3d" \
    "js DornavelPlans.makeFromForm().then(r => r.path === '' ? 'no plan: ' + document.getElementById('plans-status').textContent : 'a plan was made')" \
    "@shot 10-plan-refused The refused plan, shown as an error" \
    "@step The service's models, listed for the import	The page lists the service's resources (GET /resources) and shows its IFC models; the user ticks two." \
    "js DornavelApp.showPanel('models') && DornavelModels.listModels().then(models => models.map(model => model.name + ' v' + model.version).join(', '))" \
    "js DornavelModels.tick(['Annex.ifc', 'SmallHouse.ifc']).join(', ') + ' ticked: ' + document.getElementById('import-plan').textContent" \
    "js DornavelApp.reveal('import-models')" \
    "@shot 11-models-listed The service's IFC models, two ticked" \
    "@step Two models imported: the downloads in progress	The service holds each download after its first 1,024 bytes; the page shows a bar for each as the add-on reports it (DornavelProgress), and the console's jobs lists both transfers with their bytes and rate. Then the service lets them go on." \
    '@service fault /v1/resource/* {"method":"GET","stallMs":30000,"stallAfterBytes":1024}' \
    "js DornavelApp.reveal('import-status'), window.demoImport = DornavelModels.importChosen().then(outcome => outcome.message), new Promise(resolve => { let n = 0; const rows = () => Array.from(document.querySelectorAll('#progress-import .job')); const check = () => rows().filter(row => row.textContent.includes(' of ')).length >= 2 || ++n > 400 ? resolve(rows().map(row => row.textContent).join('; ')) : setTimeout(check, 25); check(); })" \
    jobs \
    "@shot 12-downloading A bar for each download, held by the service" \
    '@service release' \
    '@service clear-faults' \
    "@step Two models imported and merged	The host downloads both, opens them one after the other and creates the annex's elements in the house; the page counts the openings it hears of and reads the project's name." \
    "js window.demoImport" \
    state \
    "js DornavelApp.reveal('import-status')" \
    "@shot 12-imported The import's outcome" \
    "js DornavelApp.showPanel('log') && DornavelApp.entries.filter(entry => entry.kind === 'error').length + ' errors in the activity log'" \
    "@shot 13-activity The activity log" \
    quit
step "What the service received" "Every request, in order; the token travelled only in the headers."
printf 'requests\n' >&"$service_in"
IFS= read -r -t 30 records <&"$service_out" || records=""
say "  the service received: $(grep -o '"method":"[A-Z]*","target":"[^"]*"' <<<"$records" | sed 's/"method":"\([A-Z]*\)","target":"\([^"]*\)"/\1 \2/' | paste -sd ';' -)"
if grep -q -- "$token" <<<"$(grep -o '"target":"[^"]*"' <<<"$records")"; then
    say "demo: the token appeared in a request's address"
    exit 1
fi
printf 'quit\n' >&"$service_in"
wait "$service_pid" 2>/dev/null || true
service_pid=""

# ---- BCF: a shared test case of buildingSMART on the architectural model it refers to
bcf_data=${DEMO_BCF_DATA:-$root/../shared/data/bcf}
bcf_case="Clipping-plane-v2.0/Clippingplane.bcfzip"
if [[ -f $bcf_data/Architectural.ifc && -f $bcf_data/cases/$bcf_case ]]; then
    bcf_data=$(cd "$bcf_data" && pwd)
    mkdir -p "$out/bcf"
    # What the page says once its last action has ended.
    topics_status="new Promise(resolve => { let n = 0; const check = () => !document.getElementById('topics-status').classList.contains('busy') || ++n > 400 ? resolve(document.getElementById('topics-status').textContent) : setTimeout(check, 25); check(); })"
    echo
    run_host "$out/logs/host-bcf.log" "${browser_options[@]}" --webapp "${web_url}index.html" \
        --data-root "$work/data" --temp-root "$work/temp" -- \
        "@step The architectural model opened in the host	The IFC model the BCF test cases refer to (Architectural.ifc, of buildingSMART's BCF material) is opened as the host's File > Open opens an IFC file; the page hears of it and names the project." \
        menu \
        "open-project $bcf_data/Architectural.ifc" \
        "window 3d" \
        "js DornavelApp.ready().then(() => new Promise(resolve => setTimeout(resolve, 200))).then(() => DornavelApp.showPanel('topics') && 'Project: ' + document.getElementById('project-name').textContent)" \
        "@step A BCF file's topics in the topics panel	The user chooses buildingSMART's test case \"Clipping plane\" (a BCF 2.0 archive) in the host's open dialog; the add-on reads it, and the page lists its topic with its status, its assignee and the snapshot the file carries." \
        "file-dialog-answer $bcf_data/cases/$bcf_case" \
        "js DornavelTopics.open().then(() => document.getElementById('topics-status').textContent)" \
        "js DornavelTopics.list()" \
        "@bcf-snapshot $bcf_data/cases/$bcf_case|14-bcf-case-snapshot.png|The snapshot the BCF file carries: what a viewer must show" \
        "@shot 14-topics The topic of the BCF file with its snapshot" \
        "@step Its viewpoint restored in the host	A click on the viewpoint: the host takes its camera, shows the model and cuts it with the file's one clipping plane, which removes what lies above it. The host's 3D window, saved as a picture by the host (GetBcfViewpoint), shows the model as the plane leaves it." \
        "js document.querySelector('#topic-list .topic-view').click(), $topics_status" \
        state \
        "js DORNAPI.GetBcfViewpoint().then(text => JSON.parse(text).snapshotPath || text)" \
        "@file {value}|15-bcf-host-3d-view.png|The host's 3D view after the restore, as the host saved it" \
        "@shot 15-topic-restored The viewpoint restored, marked in the list" \
        "@step The current view added to the topic, and the topics saved as a new BCF file	\"Add the current view\": the host's 3D view with its snapshot becomes the topic's second viewpoint. \"Save as BCF file\": the user names a file in the host's save dialog and the add-on writes a BCF 3.0 archive, which is opened again to see what it holds." \
        "js DornavelTopics.addCurrentView(0).then(outcome => document.getElementById('topics-status').textContent)" \
        "file-dialog-answer $out/bcf/Clippingplane-reviewed.bcf" \
        "js DornavelTopics.save().then(outcome => outcome.ok ? outcome.path : document.getElementById('topics-status').textContent)" \
        "@bcf {value}|16-bcf-saved|The saved archive as Python's zipfile reads it" \
        "file-dialog-answer $out/bcf/Clippingplane-reviewed.bcf" \
        "js DornavelTopics.open().then(outcome => 'opened again: ' + outcome.topics + ' topic, ' + outcome.viewpoints + ' viewpoints')" \
        "@shot 16-topics-saved The saved archive opened again: the topic with both viewpoints" \
        "@step A view added with the floor plan in front is refused	A BCF viewpoint shows the 3D view: with the floor plan in front the add-on refuses, and the page shows its reason as an error." \
        "window floorplan" \
        "js DornavelTopics.addCurrentView(0).then(() => document.getElementById('topics-status').textContent)" \
        "@shot 17-topic-refused The refused view, shown as an error" \
        quit
else
    step "BCF topics: skipped" "No BCF test cases at $bcf_data (DEMO_BCF_DATA names another folder)."
    say "  skipped: $bcf_data/Architectural.ifc or $bcf_data/cases/$bcf_case is missing"
fi

echo
run_host "$out/logs/host-origin.log" "${browser_options[@]}" --webapp "${web_url}index.html" \
    --project "$root/Samples/SmallHouse.json" --data-root "$work/data" --temp-root "$work/temp" -- \
    "@step The page follows the host's selection	With the box ticked, every selection the user makes in the host is sent to the page (UpdateSelectedElements()), which lists the elements by name." \
    menu \
    "js DornavelApp.showPanel('elements') && (document.getElementById('follow-selection').click(), new Promise(resolve => setTimeout(resolve, 200, 'following')))" \
    "select B5510A61-DE08-41D1-AF74-D8B37631301C 43BC0888-695F-4E5F-BBE2-88E496E45870" \
    "wait-js UpdateSelectedElements()" \
    "js new Promise(resolve => setTimeout(() => resolve(Array.from(document.querySelectorAll('#selection-list .name')).map(item => item.textContent).join(', ')), 200))" \
    "@shot 18-selection The host's selection, followed" \
    "@step The same page from another origin is refused	The palette shows the page from localhost instead of 127.0.0.1: its calls are refused, and it hears no call-back, which the browser counts." \
    "js location.href = location.href.replace('127.0.0.1', 'localhost'), 0" \
    "again 100 localhost js location.href" \
    "js DORNAPI.GetApplicationInfo().catch(e => 'refused: ' + e.message)" \
    "select 43BC0888-695F-4E5F-BBE2-88E496E45870" \
    "js new Promise(resolve => setTimeout(() => resolve(JSON.stringify(window.calledBack)), 200))" \
    browser \
    "@shot 19-refused The page of another origin" \
    quit

# The token was the page's and the headers' only: nothing the demo kept holds it.
if grep -rqF -- "$token" "$out"; then
    echo "demo: the token appears in $(grep -rlF -- "$token" "$out" | paste -sd ' ' -)" >&2
    exit 1
fi
node "$root/scripts/demo-story.js" index "$story" "$out"
echo
echo "demo: done; $picture_count screenshots and what the run made are in $out"
echo "$out/index.html"
