#!/usr/bin/env bash
# Makes the certificates of a local HTTPS setup with the openssl command:
#   ca.pem / ca.key            the certificate authority that signs the others
#   server.pem / server.key    the server certificate for 127.0.0.1 and localhost
#   client.pem / client.key    a client certificate signed by the same authority
#   client.p12                 the client certificate and key as PKCS#12, encrypted
#                              with the password read from CLIENT_CERT_PASSWORD
#   other-ca.pem / other-ca.key  an unrelated authority (for refusal tests)
#   other-client.p12           a client certificate of the unrelated authority,
#                              with the same password
# Usage: CLIENT_CERT_PASSWORD=... make-certs.sh OUTPUT_DIR
# Nothing of this is ever committed: the build makes it anew.
set -euo pipefail

out="${1:?usage: make-certs.sh OUTPUT_DIR}"
: "${CLIENT_CERT_PASSWORD:?CLIENT_CERT_PASSWORD must be set}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
umask 077

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

authority() {  # name, common name
  key "$work/$1.key"
  openssl req -x509 -new -key "$work/$1.key" -sha256 -days 3650 -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -out "$work/$1.pem"
}

signed() {  # name, common name, extensions file, signing authority
  key "$work/$1.key"
  openssl req -new -key "$work/$1.key" -subj "/CN=$2" -out "$work/$1.csr"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$4.pem" -CAkey "$work/$4.key" -CAcreateserial \
    -sha256 -days 3650 -extfile "$3" -out "$work/$1.pem" 2>/dev/null
}

authority ca "Veltrona Local CA"
authority other-ca "Unrelated Local CA"

cat > "$work/server.ext" <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
signed server "localhost" "$work/server.ext" ca

cat > "$work/client.ext" <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=clientAuth
EXT
signed client "Veltrona Client" "$work/client.ext" ca
signed other-client "Unrelated Client" "$work/client.ext" other-ca

p12() {  # name, signing authority
  openssl pkcs12 -export -in "$work/$1.pem" -inkey "$work/$1.key" -certfile "$work/$2.pem" \
    -passout env:CLIENT_CERT_PASSWORD -out "$work/$1.p12"
}
p12 client ca
p12 other-client other-ca

for f in ca.pem ca.key other-ca.pem other-ca.key server.pem server.key client.pem client.key client.p12 other-client.p12; do
  cp "$work/$f" "$out/$f"
done
chmod 644 "$out"/*.pem "$out"/*.p12
