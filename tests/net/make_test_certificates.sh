#!/bin/sh
# Makes the loopback test server's certificates in the folder given, with the openssl command line
# ($OPENSSL, or openssl from the path): a test authority the client is told to trust, a server
# certificate it issued for 127.0.0.1, one it issued for another host, and one for 127.0.0.1 from
# an authority nobody trusts. RSA keys, since Windows' TLS takes a server key only in that form
# from Qt. Valid for two days: a test run makes its own.
set -eu
mkdir -p "$1"
cd "$1"
openssl=${OPENSSL:-openssl}

authority() {
    "$openssl" req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 2 -subj "$2" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
}

server() {
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' \
        "$3" >"$1.ext"
    "$openssl" req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" 2>/dev/null
    "$openssl" x509 -req -in "$1.csr" -CA "$2.crt" -CAkey "$2.key" -CAcreateserial -out "$1.crt" -days 2 \
        -extfile "$1.ext" 2>/dev/null
}

authority ca "/CN=Lorvane Test Authority"
authority stranger-ca "/CN=Nobody Trusts This Authority"
server loopback ca IP:127.0.0.1
server other-host ca DNS:update.invalid
server stranger stranger-ca IP:127.0.0.1
