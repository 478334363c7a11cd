#!/usr/bin/env bash
# Test certificate authority for the local update site and FTP server.
#   make_test_ca.sh OUTDIR
# Writes into OUTDIR:
#   ca.pem                     the test authority (point VX_CA_FILE at it)
#   server.pem, server.key     certificate for "localhost" signed by it
#   rogue-ca.pem, rogue.pem, rogue.key
#                              a certificate for "localhost" from another
#                              authority that nobody trusts
# Keys are EC P-256 so that a test run makes them in a fraction of a second.
set -euo pipefail
out=${1:?usage: make_test_ca.sh OUTDIR}
mkdir -p "$out"
cd "$out"

ext=$(mktemp)
trap 'rm -f "$ext"' EXIT
cat >"$ext" <<'EOF'
basicConstraints=CA:FALSE
keyUsage=digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost
EOF

make_ca() { # name subject
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 \
    -subj "$2" -keyout "$1.key" -out "$1.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    2>/dev/null
}

make_leaf() { # name ca
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=localhost" \
    -keyout "$1.key" -out "$1.csr" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 3650 \
    -extfile "$ext" -out "$1.pem" 2>/dev/null
  rm -f "$1.csr"
}

make_ca ca "/CN=VX Test CA"
make_leaf server ca
make_ca rogue-ca "/CN=VX Rogue CA"
make_leaf rogue rogue-ca
rm -f ca.key rogue-ca.key ./*.srl
chmod 600 server.key rogue.key
