#!/usr/bin/env bash
# A private PostgreSQL server for the tests, in a folder of its own:
#   pg-test-server.sh start DIR   creates the cluster in DIR, starts it, prints its conninfo
#   pg-test-server.sh stop DIR    stops it and removes DIR
# It listens on a Unix socket in DIR only (no TCP port), trusts that socket, and runs as an
# unprivileged user: the current one, or under root the system user "lorvane-pg", made when missing
# (the server refuses to run as root). Debian's server binaries live in
# /usr/lib/postgresql/<version>/bin; the newest installed is used.
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder}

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
    # Commits need not wait for the disk: the cluster is thrown away after the run.
    as_server_user "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -s \
        -o "-k $dir -c listen_addresses='' -c synchronous_commit=off -c max_connections=200" start \
        || { cat "$dir/server.log" >&2; exit 1; }
    echo "host=$dir port=5432 user=lorvane dbname=postgres"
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
