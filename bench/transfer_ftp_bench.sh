#!/usr/bin/env bash
# Benchmark of the pack download: a large pack (512 MiB by default) over
# loopback FTP, plain and implicit TLS, with TVxFTPMaster against the curl
# command downloading the same file in the same run; then a resumed download,
# checked against the server's transfer log (only the missing bytes travel).
#   bench/transfer_ftp_bench.sh [BUILD_DIR] [SIZE_MIB]
# BUILD_DIR (default build) must hold the built libraries (./run build).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SIZE_MIB=${2:-512}
WORK=$(mktemp -d "${VX_BENCH_TMP:-/tmp}/vx-transfer-bench-XXXXXX")
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# The helper program, linked with the update program's transfer library: the
# built one when the build has it, else compiled here from the built libraries.
BENCH="$BUILD/bin/bench_transfer_ftp"
if [ ! -x "$BENCH" ]; then
  BENCH="$WORK/transfer_ftp_bench"
  g++ -std=c++20 -O2 -I"$ROOT" -I"$ROOT/setup" "$ROOT/bench/transfer_ftp_bench.cpp" \
    "$BUILD/lib/libvxtransfer.a" "$BUILD/lib/libvxversions.a" "$BUILD/lib/libvxvalidator.a" \
    "$BUILD/lib/libvxplatform.a" "$BUILD/lib/libvxcommon.a" $(pkg-config --libs libcurl) \
    -o "$BENCH"
fi

"$ROOT/tools/make_test_ca.sh" "$WORK/ca"
mkdir -p "$WORK/root/pub" "$WORK/dl"
echo "Making a ${SIZE_MIB} MiB pack..."
head -c $((SIZE_MIB * 1024 * 1024)) /dev/urandom >"$WORK/root/pub/big.zip"
SIZE=$(stat -c %s "$WORK/root/pub/big.zip")
USER_NAME=vxbench
export VX_BENCH_FTP_PASSWORD="bench-$RANDOM-$RANDOM"

start_ftp() { # name [--tls cert key]; sets PORT
  local fifo="$WORK/$1.in"
  mkfifo "$fifo"
  python3 "$ROOT/tools/ftp_server.py" --dir "$WORK/ftp-$1" --root "$WORK/root" \
    --user "$USER_NAME" --password "$VX_BENCH_FTP_PASSWORD" "${@:2}" <"$fifo" >"$WORK/$1.out" &
  PIDS+=($!)
  exec {fd}>"$fifo"  # keeps the helper's standard input open
  for _ in $(seq 100); do grep -q READY "$WORK/$1.out" 2>/dev/null && break; sleep 0.1; done
  PORT=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' "$WORK/$1.out")
  [ -n "$PORT" ] || { echo "FTP server $1 did not start" >&2; exit 1; }
}

start_ftp plain
PLAIN_PORT=$PORT
start_ftp tls --tls "$WORK/ca/server.pem" "$WORK/ca/server.key"
TLS_PORT=$PORT
export VX_CA_FILE="$WORK/ca/ca.pem"

now() { date +%s.%N; }
mibs() { awk -v s="$SIZE" -v t="$1" 'BEGIN { printf "%.1f", s / 1048576 / t }'; }

run_curl() { # scheme port
  rm -f "$WORK/dl/curl.zip"
  local t0 t1
  t0=$(now)
  curl -sS --cacert "$VX_CA_FILE" --ftp-pasv --netrc-file /dev/null -K - \
    -o "$WORK/dl/curl.zip" "$1://localhost:$2/pub/big.zip" \
    <<<"user = \"$USER_NAME:$VX_BENCH_FTP_PASSWORD\""
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

run_ours() { # port tls
  rm -f "$WORK/dl/big.zip"
  "$BENCH" localhost "$1" "$USER_NAME" - pub/ big.zip "$WORK/dl/" "$2" 0 | cut -d' ' -f1
}

best() { printf '%s\n' "$@" | sort -n | head -1; }

echo
RUNS=${VX_BENCH_RUNS:-5}
echo "Pack of $SIZE bytes over loopback (best of $RUNS runs each, interleaved, order alternating)"
for mode in plain tls; do
  if [ $mode = plain ]; then port=$PLAIN_PORT; scheme=ftp; tls=0; else port=$TLS_PORT; scheme=ftps; tls=1; fi
  c=(); o=()
  for i in $(seq "$RUNS"); do
    if [ $((i % 2)) -eq 1 ]; then
      c+=("$(run_curl $scheme "$port")")
      o+=("$(run_ours "$port" $tls)")
    else
      o+=("$(run_ours "$port" $tls)")
      c+=("$(run_curl $scheme "$port")")
    fi
  done
  cmp -s "$WORK/dl/big.zip" "$WORK/root/pub/big.zip" || { echo "download differs" >&2; exit 1; }
  tc=$(best "${c[@]}"); to=$(best "${o[@]}")
  ratio=$(awk -v a="$tc" -v b="$to" 'BEGIN { printf "%.2f", a / b }')
  printf '%-6s curl %7.3f s (%s MiB/s)   TVxFTPMaster %7.3f s (%s MiB/s)   ratio %s x curl\n' \
    "$mode" "$tc" "$(mibs "$tc")" "$to" "$(mibs "$to")" "$ratio"
done

echo
half=$((SIZE / 2 + 12345))
head -c $half "$WORK/root/pub/big.zip" >"$WORK/dl/big.zip"
: >"$WORK/ftp-plain/xfer.log"
"$BENCH" localhost "$PLAIN_PORT" "$USER_NAME" - pub/ big.zip "$WORK/dl/" 0 0 >/dev/null
cmp -s "$WORK/dl/big.zip" "$WORK/root/pub/big.zip" || { echo "resumed download differs" >&2; exit 1; }
sent=$(awk '$1 == "RETR" { s += $2 } END { print s + 0 }' "$WORK/ftp-plain/xfer.log")
echo "resume from $half bytes: server sent $sent bytes, missing were $((SIZE - half))" \
  "($([ "$sent" -eq $((SIZE - half)) ] && echo OK || echo MISMATCH))"
