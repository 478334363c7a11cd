#!/usr/bin/env bash
# Demo of the update program on a console: an installed sample program at
# version 05.10 with setup-cli beside it, two update packs 05.11 and 05.12
# made with the pack builder in a separate folder, and one update run from
# that folder. Prints the run, the version file and what changed.
# Usage: tools/demo.sh <build dir>
set -euo pipefail
TOOLS=$(cd "$(dirname "$0")" && pwd)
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
# The pack password is a setting, never part of the program (demo value);
# the pack builder reads it from the same variable.
export VX_PACK_PASSWORD=Demo-Pack-Pass-00001

# ---- the installed program, version 05.10 ----------------------------------
APP=$DEMO/nominas
mkdir -p "$APP/server/informes" "$APP/client"
echo "05.10" > "$APP/server/version.txt"          # version file of the installed program
: > "$APP/server/nominas.lock"                     # lock file the program holds while running
printf '#!/bin/sh\necho "Nóminas 05.10 arrancado: $*"\n' > "$APP/server/nominas"
chmod +x "$APP/server/nominas"
echo "plantilla de informe 05.10" > "$APP/server/informes/mensual.txt"
echo "informe anual (obsoleto)" > "$APP/server/informes/anual-viejo.txt"
echo "puesto de trabajo 05.10" > "$APP/client/puesto.cfg"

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
; No pack touches the server side while any copy of the program holds this lock file.
semfile=<ServerDir>nominas.lock
INI
echo "[Settings]" > "$APP/brevant-settings.ini"   # the password comes from VX_PACK_PASSWORD

# ---- two packs, as the company builds them ---------------------------------
PACKS=$DEMO/paquetes
mkdir -p "$PACKS"
make_pack() { # make_pack <version> <requires> <extra script lines>
  local v=$1 src=$DEMO/src-$1
  mkdir -p "$src/Server/informes" "$src/Client"
  printf '#!/bin/sh\necho "Nóminas %s arrancado: $*"\n' "$v" > "$src/Server/nominas"
  chmod +x "$src/Server/nominas"
  echo "plantilla de informe $v" > "$src/Server/informes/mensual.txt"
  echo "puesto de trabajo $v" > "$src/Client/puesto.cfg"
  cat > "$src/Info.ini" <<INI
[Info]
Version=$v
RequiresVersion=$2
ReleaseDate=15/01/2025
[Script]
; Server files only from the workstation that updates the server side.
Copy(ServerOnly)="<UpdateTempPath>Server\\*" "<ServerDir>" <RECURSIVE>
Copy="<UpdateTempPath>Client\\*" "<ClientDir>" <RECURSIVE>
$3
; The version file gets the pack's version and date.
ModVer=
INI
  "$TOOLS/mkpack.sh" "$src" "$src/Info.ini" "$PACKS/NM${v/./}.zip" > /dev/null
}
make_pack 05.11 05.10 ""
make_pack 05.12 05.11 'Delete(ServerOnly)="<ServerDir>informes\anual-viejo.txt"'

snapshot() { # "checksum path" of every file of the installation
  (cd "$APP" && find server client -type f | sort | while read -r f; do
    printf '%s %s\n' "$(md5sum < "$f" | cut -c1-8)" "$f"; done); }
snapshot > "$DEMO/before.txt"

# ---- the update -------------------------------------------------------------
echo "=== Packs in $PACKS:"; ls "$PACKS"
echo; echo "=== Update of Nóminas 05.10 from that folder"
echo "\$ setup-cli 05.10 client AB-12-34 server 05.10 \"[LOCAL]\" --source=$PACKS"
status=0
(cd "$APP" && ./setup-cli 05.10 "$APP/client" AB-12-34 "$APP/server" 05.10 "[LOCAL]" \
  --source="$PACKS") || status=$?
echo "(exit status $status)"

echo; echo "=== Version file ($APP/server/version.txt):"; tr -d '\r' < "$APP/server/version.txt"
echo; echo "=== What changed in the installation:"
snapshot > "$DEMO/after.txt"
join -1 2 -2 2 -a 1 -a 2 -e - -o 0,1.1,2.1 <(sort -k2 "$DEMO/before.txt") \
  <(sort -k2 "$DEMO/after.txt") |
  awk '$2 != $3 { print ($2 == "-" ? "added  " : $3 == "-" ? "removed" : "changed"), $1 }'
echo; echo "(the run log is $(basename "$(ls "$APP"/setup-cli_*.log)") beside setup-cli)"
