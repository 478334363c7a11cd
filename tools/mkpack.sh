#!/usr/bin/env bash
# Pack builder: makes an update pack, as the company does, from a folder of
# files and an information file ("Info.ini", put at the root of the pack),
# encrypted with the pack password (Info-ZIP zip -P, traditional encryption).
#   tools/mkpack.sh [--password <password>] <folder> <Info.ini> <out.zip>
# Without --password the password is taken from VX_PACK_PASSWORD.
set -euo pipefail

usage() {
  echo "usage: mkpack.sh [--password <password>] <folder> <Info.ini> <out.zip>" >&2
  exit 64
}

password=${VX_PACK_PASSWORD:-}
if [ "${1:-}" = "--password" ]; then
  [ $# -ge 2 ] || usage
  password=$2
  shift 2
fi
[ $# -eq 3 ] || usage
folder=$1 info=$2 out=$3
[ -n "$password" ] || { echo "mkpack.sh: no pack password (--password or VX_PACK_PASSWORD)" >&2; exit 64; }
[ -d "$folder" ] || { echo "mkpack.sh: no such folder: $folder" >&2; exit 66; }
[ -f "$info" ] || { echo "mkpack.sh: no such file: $info" >&2; exit 66; }

out_dir=$(cd "$(dirname "$out")" && pwd)
out_abs=$out_dir/$(basename "$out")
info_abs=$(cd "$(dirname "$info")" && pwd)/$(basename "$info")
rm -f "$out_abs"
# The folder's tree, then the information file at the root (replacing any
# "Info.ini" the folder had).
if [ -n "$(ls -A "$folder")" ]; then
  (cd "$folder" && zip -q -r -P "$password" "$out_abs" .)
fi
zip -q -j -P "$password" "$out_abs" "$info_abs"
if [ "$(basename "$info_abs")" != "Info.ini" ]; then
  printf '@ %s\n@=Info.ini\n' "$(basename "$info_abs")" | zipnote -w "$out_abs"
fi
echo "$out_abs"
