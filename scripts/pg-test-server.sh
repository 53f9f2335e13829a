#!/usr/bin/env bash
# A private PostgreSQL server for the tests, in a folder of its own:
#   pg-test-server.sh start DIR         creates the cluster in DIR, starts it, prints its conninfo
#   pg-test-server.sh start DIR --tls   the same, reached over TCP and TLS as a server elsewhere is
#   pg-test-server.sh stop DIR          stops it and removes DIR
# It listens on a Unix socket in DIR only (no TCP port), trusts that socket, and runs as an
# unprivileged user: the current one, or under root the system user "lorvane-pg", made when missing
# (the server refuses to run as root). Debian's server binaries live in
# /usr/lib/postgresql/<version>/bin; the newest installed is used.
#
# With --tls it listens on 127.0.0.1 as well, on a free port, with a certificate for "localhost"
# signed by an authority made for this run (DIR/ca.crt), and the conninfo asks for exactly what the
# program asks of a server elsewhere: sslmode=verify-full against that authority. This is how a
# program that cannot reach the socket (the Windows build under Wine) meets the same server.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder}
tls=0
[ "${3:-}" = "--tls" ] && tls=1

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ]; then
    echo "pg-test-server: no PostgreSQL server installed (Debian package postgresql)" >&2
    exit 1
fi

as_server_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u lorvane-pg -- "$@"
    else
        "$@"
    fi
}

case "$action" in
start)
    if [ "$(id -u)" -eq 0 ] && ! id lorvane-pg >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin lorvane-pg
    fi
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown lorvane-pg "$dir"
    fi
    chmod 755 "$dir"
    as_server_user "$bindir/initdb" -D "$dir/data" -U lorvane -A trust --encoding=UTF8 --no-locale \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    options="-k $dir -c listen_addresses=''"
    port=5432
    if [ "$tls" -eq 1 ]; then
        port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
        openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Lorvane test authority" \
            -keyout "$dir/ca.key" -out "$dir/ca.crt" >/dev/null 2>&1
        openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
            -keyout "$dir/data/server.key" -out "$dir/server.csr" >/dev/null 2>&1
        printf 'subjectAltName=DNS:localhost\n' >"$dir/server.ext"
        openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial \
            -days 2 -extfile "$dir/server.ext" -out "$dir/data/server.crt" >/dev/null 2>&1
        if [ "$(id -u)" -eq 0 ]; then
            chown lorvane-pg "$dir/data/server.key" "$dir/data/server.crt"
        fi
        chmod 600 "$dir/data/server.key"
        options="-k $dir -c listen_addresses=127.0.0.1 -c ssl=on"
    fi
    # Commits wait for the disk, as on a clerk's server: the tests that stop the server at once
    # under writers claim that a commit reported is a commit kept.
    as_server_user "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
        -o "$options -p $port -c max_connections=200" start \
        || { cat "$dir/server.log" >&2; exit 1; }
    if [ "$tls" -eq 1 ]; then
        echo "host=localhost port=$port user=lorvane dbname=postgres sslmode=verify-full sslrootcert=$dir/ca.crt"
    else
        echo "host=$dir port=$port user=lorvane dbname=postgres"
    fi
    ;;
stop)
    if [ -d "$dir/data" ]; then
        as_server_user "$bindir/pg_ctl" -D "$dir/data" -w -s -m fast stop || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "pg-test-server: start or stop" >&2
    exit 2
    ;;
esac
