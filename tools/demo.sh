#!/usr/bin/env bash
# Demo of the update program on a console: an installed sample program at
# version 05.10, setup-cli beside it with its configuration, and two runs:
# one that finds the program current, one asked for 05.12 whose pack is not
# there. Usage: tools/demo.sh <build dir>
set -euo pipefail
BUILD=$(cd "${1:?usage: demo.sh <build dir>}" && pwd)
DEMO=$(mktemp -d)
trap 'rm -rf "$DEMO"' EXIT
# Everything the updater could touch stays inside the scratch folder.
for v in REGISTRY_DIR:registry SYSTEM_DIR:windows/system32 WINDOWS_DIR:windows \
         COMMON_APPDATA:common LOCAL_APPDATA:local TEMP_DIR:tmp AUTOSTART_DIR:autostart \
         PROGRAMS_DIR:programs DESKTOP_DIR:desktop; do
  mkdir -p "$DEMO/${v#*:}"; export "VX_${v%%:*}=$DEMO/${v#*:}"
done
export VX_REBOOT_COMMAND=true

APP=$DEMO/nominas
mkdir -p "$APP/server" "$APP/client"
echo "05.10" > "$APP/server/version.txt"          # version file of the installed program
: > "$APP/server/nominas.lock"                     # lock file the program holds while running
printf '#!/bin/sh\necho "Nóminas arrancado: $*"\n' > "$APP/server/nominas"
chmod +x "$APP/server/nominas"

cp "$BUILD/bin/setup-cli" "$APP/"
cat > "$APP/setup-cli.ini" <<'INI'
; Configuration of the updater (beside it, named after it).
[Info]
; Program to update: two-letter code, names shown to the user.
appcode=NM
appnom=Nóminas
appemp=Brevant
; No DataFlex runtime key for this program.
vdfkey=@EMPTY@
; The program restarted at the end, and its version file.
exefile=<ServerDir>nominas
verfile=<ServerDir>version.txt
; Packs are kept here; backups for undo go there.
updatepath=<ServerDir>Update\UpdatePacks
updateundopath=<ClientDir>UpdateUndo
; "(IsGlobal)": no update while any copy of the program holds this lock file.
semfile=(IsGlobal)<ServerDir>nominas.lock
INI
# The pack password is a setting, never part of the program (demo value).
printf '[Settings]\nPackPassword=Demo-Pack-Pass-00001\n' > "$APP/brevant-settings.ini"

run() { # run <title> <start-up parameters...>: output, exit status and run log
  echo; echo "=== $1"; shift
  echo "\$ setup-cli $*"
  local status=0
  (cd "$APP" && ./setup-cli "$@") || status=$?
  echo "(exit status $status)"
  echo "--- run log:"; tr -d '\r' < "$(ls "$APP"/setup-cli_*.log)"
}
run "Installed 05.10, server at 05.10: nothing newer" 05.10 client AB-12-34 server 05.10
run "Server already at 05.12: the pack for 05.12 is needed" 05.12 client AB-12-34 server 05.10
