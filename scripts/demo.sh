#!/usr/bin/env bash
# Drives the emulated host with the add-on on the sample project: opens and closes the palette
# with the menu command and shows what the host reports after each step; then, with the reference
# web app in a headless Chromium and the service stand-in on loopback, the page takes a snapshot
# of the 3D view, receives "InsertViewpoint()" and captures a viewpoint carrying the picture's id,
# keeps an export history, and publishes: it lists the publisher sets, has the host prepare three
# views of the sample project (one the publisher fails on, reported in the host's dialog, which the
# user's answer closes), uploads the prepared ones, receives "CompleteExportPublish()" with their ids
# and keeps the publish history; it reads the property mapping file (the user's choice answered in
# advance), exports the project with the mapping as IFC and uploads it, then imports two models
# seeded in the service and has the host merge them into its project; then it has the host save
# the floor plan as a PDF plan, which it uploads under a name of its own and whose upload answer
# it reads after "CompleteExportPlan()"; last, the same pages from another origin are refused and
# hear no call-back.
# Usage: scripts/demo.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: scripts/demo.sh BUILD_DIR}
root=$(cd "$(dirname "$0")/.." && pwd)
host="$build/bin/dornavel-host"
service="$build/bin/dornavel-service"
[[ -x $host ]] || { echo "demo: $host is not built" >&2; exit 1; }
[[ -x $service ]] || { echo "demo: $service is not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dornavel-demo-XXXXXX")
service_pid=""
cleanup() {
    [[ -n $service_pid ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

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
        echo "    project: $(sed -n 's/.*"project":{"name":\("[^"]*"\).*/\1/p' <<<"$answer"), $(member '"elementCount"' "$answer") elements: $(grep -o '"id":"[^"]\+"' <<<"$answer" | sed 's/"id":"\([^"]*\)"/\1/' | paste -sd ' ' -) and $(grep -o '"id":""' <<<"$answer" | wc -l) without ID text"
        echo "    IFC presets: $(grep -o '"name":"Dornavel Ifc Property Mapping Export Preset Name"' <<<"$answer" | wc -l), with $(grep -o '"ifcType"' <<<"$answer" | wc -l) property mappings"
        echo "    undo steps \"Create Element\": $(grep -o '"title":"Create Element"' <<<"$answer" | wc -l)"
        echo "    publisher sets: $(grep -o '"name":"[^"]*","guid":"[^"]*","rootGuid"' <<<"$answer" | sed 's/"name":"\([^"]*\)".*/\1/' | paste -sd ',' - | sed 's/,/, /g')"
        echo "    documents the publisher wrote: $(grep -o '"item":"[^"]*","file":"[^"]*"' <<<"$answer" | sed 's/.*"file":"\([^"]*\)"/\1/; s#.*/##' | paste -sd ',' - | sed 's/,/, /g')"
        echo "    dialogs shown: $(grep -o '"resourceId":[0-9]*,"title":"[^"]*"' <<<"$answer" | sed 's/"resourceId":\([0-9]*\),"title":\("[^"]*"\)/\1 \2/' | paste -sd ',' - | sed 's/,/, /g')"
        echo "    rows of their lists: $(grep -o '"kind":"list","text":"[^"]*","rows":\[[^]]*\]' <<<"$answer" | sed 's/.*"rows":\[\(.*\)\]/\1/' | paste -sd ';' -)"
        ;;
    jobs*)
        echo "    threads running: $(sed -n 's/.*"threads":\(\[[^]]*\]\).*/\1/p' <<<"$answer")"
        echo "    keep-in-memory requests: $(member '"keepInMemory"' "$answer")"
        ;;
    js*)
        local value=${answer#\{\"ok\":true,\"value\":}
        value=${value%\}}
        # A viewpoint text: its image id and camera are what the snapshot gave it.
        if [[ $value == '"{'*'imageId'* ]]; then
            echo "    viewpoint imageId: $(sed -n 's/.*\\"imageId\\":\\"\([^\\]*\)\\".*/\1/p' <<<"$value")"
            echo "    viewpoint camera: $(sed -n 's/.*\\"location\\":\({[^}]*}\).*/\1/p' <<<"$value" | tr -d '\\')"
        else
            echo "    $value"
        fi
        ;;
    browser | wait-js*) echo "    $answer" ;;
    *) echo "    ok" ;;
    esac
}

# run_host LOG HOST-ARGUMENTS... -- COMMANDS...: one console session, every command shown with
# its answer. A command may carry its own shown text after a tab (to keep the token off the screen).
run_host() {
    local log=$1
    shift
    local arguments=()
    while [[ $1 != -- ]]; do
        arguments+=("$1")
        shift
    done
    shift
    coproc HOST { exec "$host" "${arguments[@]}" 2>"$log"; }
    local host_pid=$HOST_PID  # bash forgets HOST_PID once the host has ended
    local status=0 line command shown answer
    for line in "$@"; do
        # "again N TEXT COMMAND": COMMAND up to N times, until its answer holds TEXT (a page that
        # navigates by itself has its new document a moment later).
        local tries=1 expected="" try
        if [[ $line == again\ * ]]; then
            read -r _ tries expected line <<<"$line"
        fi
        command=${line%%$'\t'*}
        shown=${line#*$'\t'}
        echo "> $shown"
        for ((try = 1; try <= tries; ++try)); do
            printf '%s\n' "$command" >&"${HOST[1]}"
            if ! IFS= read -r -t 120 answer <&"${HOST[0]}"; then
                echo "    no answer; the host said:" >&2
                cat "$log" >&2
                return 1
            fi
            [[ -z $expected || $answer == *"$expected"* ]] && break
        done
        describe "$shown" "$answer" || status=1
    done
    wait "$host_pid" || status=$?
    if [[ $status -ne 0 ]]; then
        echo "demo: failed (status $status); the host said:" >&2
        cat "$log" >&2
        return 1
    fi
}

echo "Dornavel demo: the add-on in the emulated host, on Samples/SmallHouse.json"
# Opening the project again shows the add-on keeping the model's centre and telling the page.
run_host "$work/host.log" --project "$root/Samples/SmallHouse.json" --data-root "$work/data" \
    --temp-root "$work/temp" -- \
    state menu state menu state menu state "open-project $root/Samples/SmallHouse.json" state quit

echo
echo "The reference web app in Chromium, with the service stand-in dornavel-service on loopback"
# A token of this run only; it is handed to the page and never shown.
token=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
# The service's control commands go in and its answers come out through two named pipes (bash keeps
# one coprocess at a time: the host's).
mkfifo "$work/service.in" "$work/service.out"
"$service" --token "$token" --root "$work/service" --seed "$root/Samples/Annex.ifc" --seed "$root/Samples/SmallHouse.ifc" \
    <"$work/service.in" >"$work/service.out" 2>"$work/service.log" &
service_pid=$!
exec {service_in}>"$work/service.in" {service_out}<"$work/service.out"
if ! IFS= read -r -t 30 service_url <&"$service_out"; then
    echo "demo: the service did not start:" >&2
    cat "$work/service.log" >&2
    exit 1
fi
echo "  service at $service_url"
# One line "ID FILE" per seeded model.
IFS=' ' read -r -t 30 annex_id _ <&"$service_out"
IFS=' ' read -r -t 30 house_id _ <&"$service_out"
echo "  seeded models: Annex.ifc as resource $annex_id, SmallHouse.ifc as resource $house_id"
run_host "$work/host-chromium.log" --browser chromium --serve-webapp --service "$service_url" \
    --project "$root/Samples/SmallHouse.json" --data-root "$work/data" --temp-root "$work/temp" -- \
    menu "window 3d" \
    "js DornavelService.setAccess('$token', 'demo-project')"$'\t'"js DornavelService.setAccess(TOKEN, 'demo-project')" \
    "js DornavelService.snapshotViewpoint()" \
    "js window.calledBack" \
    jobs \
    "js DornavelService.saveHistory(true, '[{\"file\":\"SmallHouse.ifc\",\"version\":1}]')" \
    "js DornavelService.readHistory(true)" \
    "js DornavelPublishing.sets().then(sets => sets.map(set => set.title).join(', '))" \
    "js DornavelPublishing.chooseSet(0).then(() => DornavelPublishing.leaves().map(view => view.title).join(', '))" \
    "publisher-fail 9E90F11A-4121-4CC1-842D-1F2ED00289CE" \
    "dialog-answer ok" \
    "js DornavelPublishing.prepare({items: DornavelPublishing.leaves().slice(0, 3), projectId: 'demo-project', folder: 'demo-folder'}).then(documents => documents.map(d => d.title + ' prepared as ' + d.filePath.split('/').pop()).join('; '))" \
    "publisher-fail none" \
    "js DornavelPublishing.publish(Object.assign(DornavelService.getAccess(), {folder: 'demo-folder'})).then(run => run.callBack + '(), ids ' + JSON.stringify(run.ids))" \
    "js DornavelPublishing.saveHistory()" \
    "js DornavelPublishing.loadHistory('demo-project').then(history => history.publishSet + ': ' + history.publishItems.map(d => d.title).join(', '))" \
    state \
    "file-dialog-answer $root/Samples/PropertyMapping.xml" \
    "js DornavelModels.openMappingFile()" \
    "js DornavelModels.exportModel({folderId: 'demo-folder', fileName: 'SmallHouse', onlyVisible: false, useMapFile: true})" \
    state \
    "js DornavelModels.importModels([{id: '$annex_id', name: 'Annex', version: 1, extension: 'ifc'}, {id: '$house_id', name: 'SmallHouse', version: 2, extension: 'ifc'}])" \
    "js window.calledBack" \
    state \
    "window floorplan" \
    "js DornavelPlans.createAndUpload(4, 'demo-plans', 'Small House/ground floor').then(r => r.ok ? 'plan ' + r.path.split('/').pop() + ' uploaded as ' + JSON.parse(r.documents)[0].name : 'no plan uploaded')" \
    "js DORNAPI.GetPlanDocuments()" \
    quit
printf 'requests\n' >&"$service_in"
IFS= read -r -t 30 records <&"$service_out" || records=""
echo "  the service received: $(grep -o '"method":"[A-Z]*","target":"[^"]*"' <<<"$records" | sed 's/"method":"\([A-Z]*\)","target":"\([^"]*\)"/\1 \2/' | paste -sd ';' -)"
# The published documents and the plan, each as the service stored it.
for pdf in "$work"/service/documents/*/*.pdf; do
    [[ -f $pdf ]] || continue
    echo "  the service stored the PDF \"$(basename "$pdf")\": $(pdfinfo "$pdf" | grep -E '^(Pages|Page size):' | tr -s ' ' | paste -sd ',' -)"
done
printf 'quit\n' >&"$service_in"
wait "$service_pid" 2>/dev/null || true
service_pid=""

echo
echo "The web app in Chromium follows the selection; then the palette shows the same pages from"
echo "another origin (localhost instead of 127.0.0.1): their calls are refused and they hear no"
echo "call-back, which the browser counts."
run_host "$work/host-origin.log" --browser chromium --serve-webapp --project "$root/Samples/SmallHouse.json" \
    --data-root "$work/data" --temp-root "$work/temp" -- \
    menu "js DORNAPI.AddComponent(true)" "select B5510A61-DE08-41D1-AF74-D8B37631301C" \
    "wait-js UpdateSelectedElements()" "js window.calledBack" \
    "js location.href = location.href.replace('127.0.0.1', 'localhost'), 0" \
    "again 100 localhost js location.href" \
    "js DORNAPI.GetApplicationInfo().catch(e => 'refused: ' + e.message)" \
    "select 43BC0888-695F-4E5F-BBE2-88E496E45870" "js window.calledBack" browser quit
echo "demo: done"
