#!/usr/bin/env bash
# Demo of the update program on a console: an installed sample program at
# version 05.10 with setup-cli beside it, two update packs 05.11 and 05.12
# made with the pack builder in a separate folder, and one update run from
# that folder. Prints the run, the version file and what changed. Then a
# second copy of the same installation is updated through a local update site
# (HTTPS) and FTP server (implicit FTPS), both trusted through a test
# certificate authority made in the scratch folder.
# Usage: tools/demo.sh <build dir>
set -euo pipefail
TOOLS=$(cd "$(dirname "$0")" && pwd)
BUILD=$(cd "${1:?usage: demo.sh <build dir>}" && pwd)
DEMO=$(mktemp -d)
SERVER_PIDS=()
stop_servers() { # closing a server's input stops it; the pids are ours
  exec 7>&- 8>&- 2>/dev/null || true
  for pid in "${SERVER_PIDS[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  SERVER_PIDS=()
}
trap 'stop_servers; rm -rf "$DEMO"' EXIT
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
cp -a "$APP" "$DEMO/nominas-internet"   # the same installation, for the Internet update
# ... and for the window: setup beside the same configuration, with the
# program's pictures (banner and side picture, named after the updater).
WAPP=$DEMO/nominas-ventana
cp -a "$APP" "$WAPP"
cp "$BUILD/bin/setup" "$WAPP/"
mv "$WAPP/setup-cli.ini" "$WAPP/setup.ini"
rm "$WAPP/setup-cli"
cp "$TOOLS/demo-assets/banner.jpg" "$WAPP/setup.jpg"
cp "$TOOLS/demo-assets/side.jpg" "$WAPP/setupDg.jpg"
printf 'webpagename=www.brevant.example\nwebpageurl=https://www.brevant.example/\n' >> "$WAPP/setup.ini"

# ---- the update -------------------------------------------------------------
echo "=== Packs in $PACKS:"; ls "$PACKS"
echo; echo "=== Update of Nóminas 05.10 from that folder"
echo "\$ setup-cli 05.10 client AB-12-34 server 05.10 \"[LOCAL]\" --source=$PACKS"
status=0
(cd "$APP" && ./setup-cli 05.10 "$APP/client" AB-12-34 "$APP/server" 05.10 "[LOCAL]" \
  --source="$PACKS") || status=$?
echo "(exit status $status)"

show_result() { # what the update did to the installation in $APP
  echo; echo "=== Version file ($APP/server/version.txt):"; tr -d '\r' < "$APP/server/version.txt"
  echo; echo "=== What changed in the installation:"
  snapshot > "$DEMO/after.txt"
  join -1 2 -2 2 -a 1 -a 2 -e - -o 0,1.1,2.1 <(sort -k2 "$DEMO/before.txt") \
    <(sort -k2 "$DEMO/after.txt") |
    awk '$2 != $3 { print ($2 == "-" ? "added  " : $3 == "-" ? "removed" : "changed"), $1 }'
  echo; echo "(the run log is $(basename "$(ls "$APP"/setup-cli_*.log)") beside setup-cli)"
}
show_result

# ---- the same update through the Internet -----------------------------------
echo; echo "=== Update of a second copy of Nóminas 05.10 through the update site"
"$TOOLS/make_test_ca.sh" "$DEMO/ca"
FTPROOT=$DEMO/ftp-root
mkdir -p "$FTPROOT/paquetes" "$DEMO/ftp" "$DEMO/site"
cp "$PACKS"/*.zip "$FTPROOT/paquetes/"

start_server() { # start_server <fd> <name> <command...>: sets PORT from "READY port=N"
  local fd=$1 name=$2; shift 2
  mkfifo "$DEMO/$name.in"
  "$@" < "$DEMO/$name.in" > "$DEMO/$name.out" 2> "$DEMO/$name.err" &
  SERVER_PIDS+=($!)
  eval "exec $fd>\"\$DEMO/\$name.in\""   # held open: the server runs until it closes
  for _ in $(seq 100); do grep -q '^READY' "$DEMO/$name.out" && break; sleep 0.1; done
  PORT=$(grep -o 'port=[0-9]*' "$DEMO/$name.out" | cut -d= -f2) ||
    { echo "$name did not start:" >&2; cat "$DEMO/$name.err" >&2; exit 1; }
}
FTP_PASSWORD=Demo-Ftp-Pass-0001   # demo account of the local FTP server
start_server 7 ftp python3 "$TOOLS/ftp_server.py" --dir "$DEMO/ftp" --root "$FTPROOT" \
  --user nominas --password "$FTP_PASSWORD" --tls "$DEMO/ca/server.pem" "$DEMO/ca/server.key"
FTP_PORT=$PORT
record() { # the site's answer for one version: FTPS server, account, pack path
  printf '{"host": "localhost", "port": "%s", "user": "nominas", "password": "%s", "tls": "S", "path": "paquetes\\\\%s"}' \
    "$FTP_PORT" "$FTP_PASSWORD" "$1"
}
# Two more programs of the company, for the update code of the simple mode.
make_simple_pack() { # make_simple_pack <code> <version>
  local src=$DEMO/src-$1
  mkdir -p "$src/Server" "$src/Client"
  echo "programa $1 $2" > "$src/Server/programa.txt"
  echo "puesto $1 $2" > "$src/Client/puesto.txt"
  printf '[Info]\nVersion=%s\n[Script]\nCopy(ServerOnly)="<UpdateTempPath>Server\\*" "<ServerDir>" <RECURSIVE>\nCopy="<UpdateTempPath>Client\\*" "<ClientDir>" <RECURSIVE>\n' "$2" > "$src/Info.ini"
  "$TOOLS/mkpack.sh" "$src" "$src/Info.ini" "$FTPROOT/paquetes/$1${2/./}.zip" > /dev/null
}
make_simple_pack CT 02.01
make_simple_pack AG 01.00
simple_record() { record "$2" | sed "s/^{/{\"app\": \"$1\", /"; }
cat > "$DEMO/site/table.json" <<JSON
{"apps": {"NM": {"versions": {"05.11": $(record NM0511.zip), "05.12": $(record NM0512.zip)}}},
 "codes": {"DEMO2026": [$(simple_record CT CT0201.zip), $(simple_record AG AG0100.zip)]}}
JSON
start_server 8 site python3 "$TOOLS/update_site.py" --table "$DEMO/site/table.json" \
  --log "$DEMO/site/requests.log" --tls "$DEMO/ca/server.pem" "$DEMO/ca/server.key"
SITE_PORT=$PORT
echo "update site https://localhost:$SITE_PORT (newest version 05.12), FTPS server port $FTP_PORT"

APP=$DEMO/nominas-internet
echo "\$ VX_UPDATE_HOST=localhost:$SITE_PORT VX_CA_FILE=ca.pem \\"
echo "  setup-cli 05.10 client AB-12-34 server 05.10 \"[INTERNET]\""
status=0
(cd "$APP" && VX_UPDATE_HOST=localhost:$SITE_PORT VX_CA_FILE=$DEMO/ca/ca.pem \
  ./setup-cli 05.10 "$APP/client" AB-12-34 "$APP/server" 05.10 "[INTERNET]") \
  > "$DEMO/internet.out" || status=$?
# The packs are applied exactly as above: only the search, the downloads and the end.
sed -n '1,/^\[Extrayendo/p' "$DEMO/internet.out" | sed '$d'
echo "  ... (05.11 and 05.12 applied as in the folder update) ..."
sed -n '/^El programa de actualización ha terminado/,$p' "$DEMO/internet.out"
echo "(exit status $status)"
echo; echo "=== What the update site was asked:"
sed -E 's/^GET ([^ ]*).*/  \1/' "$DEMO/site/requests.log"
show_result

# ---- several programs at once: the simple mode --------------------------------
echo; echo "=== Several programs of the company updated at once (simple mode, update code)"
EMP=$DEMO/empresa
for p in CT:contabilidad:02.00 XX:facturacion:03.40; do
  code=${p%%:*}; rest=${p#*:}; dir=$EMP/${rest%%:*}; ver=${rest#*:}
  mkdir -p "$dir/Bin"
  echo "programa $code $ver" > "$dir/programa.txt"
  echo "$ver" > "$dir/version.txt"
  # The company's installer names the program's file in the registry store.
  printf '\n[HKEY_LOCAL_MACHINE\\Software\\Brevant\\%s]\n"Exe"="%s"\n' "$code" \
    "$(echo "$dir/Bin/$code.exe" | sed 's|/|\\\\|g')" >> "$VX_REGISTRY_DIR/HKLM.reg"
done
mkdir -p "$EMP/updater"
cp "$BUILD/bin/setup-cli" "$EMP/updater/"
cp "$APP/brevant-settings.ini" "$EMP/updater/"
section() { # section <code> <name>
  printf '[Code %s]\nName=%s\nKey=HKLM\\Software\\Brevant\\%s\nValServer=Exe\nValClient=Exe\nVersionFile=<%sClientDir>version.txt\nMinVersion=01.00\nMaxVersion=09.99\n' "$1" "$2" "$1" "$1"
}
{ printf '[Info]\nworkingmode=Simple\nappemp=Brevant\n'
  section CT Contabilidad; section AG Agenda; section XX Facturación; } > "$EMP/updater/setup-cli.ini"
echo "Installed: Contabilidad 02.00, Facturación 03.40; Agenda is not installed."
echo "\$ setup-cli --code=\"demo 2026\"   (the site lists Contabilidad 02.01 and Agenda 01.00)"
status=0
(cd "$EMP/updater" && VX_UPDATE_HOST=localhost:$SITE_PORT VX_CA_FILE=$DEMO/ca/ca.pem \
  ./setup-cli --code="demo 2026") > "$DEMO/simple.out" || status=$?
sed -n '/^Detalle de la actualización/,$p' "$DEMO/simple.out"
echo "(exit status $status)"
echo "Contabilidad now: $(cat "$EMP/contabilidad/programa.txt"), $(cat "$EMP/contabilidad/puesto.txt")"
stop_servers

# ---- the window ------------------------------------------------------------
SHOTS=$BUILD/screenshots
echo; echo "=== The same update in the window of setup (on a virtual X server)"
rm -rf "$SHOTS"; mkdir -p "$SHOTS"
status=0
(cd "$WAPP" && xvfb-run -a -s "-screen 0 1024x768x24" "$BUILD/bin/wizard-shots" "$SHOTS" "$PACKS" \
  "$WAPP/setup" 05.10 "$WAPP/client" AB-12-34 "$WAPP/server" 05.10 "[ASKUSER]" \
  > "$DEMO/shots.out" 2> "$DEMO/shots.err") || status=$?
[ $status -eq 0 ] || { echo "the window tour failed (status $status):"; cat "$DEMO/shots.err"; }
echo "Version after the update in the window: $(head -1 "$WAPP/server/version.txt" | tr -d '\r')"
echo "Screenshots of the window:"
sed 's/^/  /' "$DEMO/shots.out"

