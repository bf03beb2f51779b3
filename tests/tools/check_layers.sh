#!/bin/sh
# tools/check-layers on small source trees: each case is one file with one include, and whether
# the check must pass or fail on it.
set -eu
check="$1/tools/check-layers"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
failures=0

# expect pass|fail FILE INCLUDED [TEXT]: FILE includes INCLUDED (both under src/); on a failure
# the report must name TEXT.
expect() {
    rm -rf "$tree/src"
    mkdir -p "$tree/src/$(dirname "$2")" "$tree/src/$(dirname "$3")"
    : > "$tree/src/$3"
    printf '#include "%s"\n' "$3" > "$tree/src/$2"
    status=0
    out="$(python3 "$check" "$tree/src" 2>&1)" || status=$?
    case "$1:$status" in
    pass:0) ;;
    fail:1)
        if [ -n "${4:-}" ] && ! printf '%s' "$out" | grep -qF -- "$4"; then
            echo "FAIL: $2 -> $3: the report does not say \"$4\": $out"
            failures=$((failures + 1))
        fi ;;
    *)
        echo "FAIL: $2 -> $3: expected $1, exit $status: $out"
        failures=$((failures + 1)) ;;
    esac
}

# The Linux implementations: only the program's wiring names them.
expect fail engine/CardManager_persistence.cpp platform/linux/JsonFileUserDefaults.h \
    "which only app, main.cpp may include"
expect fail platform/UserDefaults.cpp platform/linux/JsonFileUserDefaults.h "platform/linux"
expect fail ui/settings/SettingsWindow.cpp platform/linux/DialogFilePicker.h "platform/linux"
expect pass app/AppServices.cpp platform/linux/JsonFileUserDefaults.h
expect pass main.cpp platform/linux/UnixSignalWatcher.h
expect pass platform/linux/JsonFileUserDefaults.cpp platform/UserDefaults.h
expect pass platform/linux/LibsecretStore.cpp platform/linux/SecretSchema.h
# The layer order itself.
expect pass engine/CardManager.cpp sources/ScriptExecutor.h
expect pass cloud/SupabaseRealtimeManager.cpp cloud/realtime/RealtimeClient.h
expect fail model/CardData.cpp engine/CardManager.h "from the higher folder engine"
expect fail platform/Scheduler.cpp sources/LocalHost.h "from the higher folder sources"
expect fail ui/items/GaugeView.cpp ui/main/CardView.h "from the higher folder ui/main"

# Folders of one rank include each other, but never in a loop.
rm -rf "$tree/src"
mkdir -p "$tree/src/ui/config" "$tree/src/ui/rules"
printf '#include "ui/rules/B.h"\n' > "$tree/src/ui/config/A.h"
printf '#include "ui/config/A.h"\n' > "$tree/src/ui/rules/B.h"
if python3 "$check" "$tree/src" > /dev/null 2>&1; then
    echo "FAIL: ui/config and ui/rules include each other, and the check passed"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "check-layers: every case as expected"
