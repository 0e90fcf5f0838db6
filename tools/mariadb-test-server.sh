#!/usr/bin/env bash
# A private MariaDB server for the database tests and benchmarks.
#
#   tools/mariadb-test-server.sh start DIR   set up DIR, start the server, wait until it answers
#   tools/mariadb-test-server.sh stop DIR    stop the server started in DIR (quiet when none runs)
#
# The server listens on a socket of its own and on 127.0.0.1 only, on a free port;
# it reads no option file of the machine. After "start", DIR holds
#   odbcinst.ini, odbc.ini  ODBC set-up for ODBCSYSINI=DIR and ODBCINI=DIR/odbc.ini
#                           (data source "kickclock-test", driver "MariaDB Unicode")
#   server.env              KC_MARIADB_SOCKET, KC_MARIADB_PORT, KC_MARIADB_DRIVER
#   error.log               the server's log
# User root without password; every test makes its own database.
set -uo pipefail

fail() {
    echo "MariaDB test server: $*" >&2
    exit 1
}

find_driver() {
    local path
    for path in /usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so /usr/lib/aarch64-linux-gnu/odbc/libmaodbc.so \
                /usr/lib/*/odbc/libmaodbc.so /usr/lib/odbc/libmaodbc.so /usr/lib64/libmaodbc.so; do
        [ -f "$path" ] && { echo "$path"; return 0; }
    done
    return 1
}

port_in_use() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

free_port() {
    local port
    for _ in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        port_in_use "$port" || { echo "$port"; return 0; }
    done
    return 1
}

server_pid() {
    local pid
    pid=$(cat "$1/mariadbd.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

answers() {
    mariadb-admin --no-defaults --socket="$1" --user=root --connect-timeout=2 ping >/dev/null 2>&1
}

stop_server() {
    local dir=$1 pid
    pid=$(server_pid "$dir") || return 0
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 150); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
    rm -f "$dir/mariadbd.pid"
    [ -f "$dir/socket-dir" ] && rm -rf "$(cat "$dir/socket-dir")"
    return 0
}

start_server() {
    local dir=$1 user driver socket port pid started=""
    command -v mariadbd >/dev/null || PATH=$PATH:/usr/sbin:/sbin
    command -v mariadbd >/dev/null && command -v mariadb-install-db >/dev/null \
        || fail "mariadbd or mariadb-install-db missing; install the package mariadb-server"
    driver=$(find_driver) || fail "ODBC driver libmaodbc.so missing; install the package odbc-mariadb"

    stop_server "$dir"
    rm -rf "$dir" && mkdir -p "$dir/data" "$dir/tmp" || fail "cannot create $dir"
    dir=$(cd "$dir" && pwd)
    user=$(id -un)

    # Temporary tables go to a folder of this server's own: servers of other test runs share
    # /tmp, and one cleaning up there has made the installation fail.
    mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --user="$user" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1 \
        || fail "mariadb-install-db failed, see $dir/install.log: $(tail -n 5 "$dir/install.log")"

    # A socket path is limited to about 100 characters.
    if [ ${#dir} -lt 90 ]; then
        socket="$dir/mysqld.sock"
    else
        local socketDir
        socketDir=$(mktemp -d /tmp/kc-mariadb.XXXXXX) || fail "cannot create a socket folder"
        echo "$socketDir" >"$dir/socket-dir"
        socket="$socketDir/mysqld.sock"
    fi

    for _ in 1 2 3 4 5; do
        port=$(free_port) || fail "no free port on 127.0.0.1"
        mariadbd --no-defaults --user="$user" --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$socket" \
            --port="$port" --bind-address=127.0.0.1 --pid-file="$dir/mariadbd.pid" --log-error="$dir/error.log" \
            --skip-name-resolve --skip-log-bin --character-set-server=utf8mb4 \
            --collation-server=utf8mb4_unicode_ci --innodb-buffer-pool-size=64M --innodb-log-file-size=16M \
            --innodb-flush-log-at-trx-commit=2 --max-connections=200 >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 1 300); do
            if answers "$socket"; then
                started=yes
                break 2
            fi
            kill -0 "$pid" 2>/dev/null || break # died, e.g. the port was taken meanwhile
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    [ -n "$started" ] || fail "the server did not start, see $dir/error.log: $(tail -n 5 "$dir/error.log" 2>/dev/null)"

    cat >"$dir/odbcinst.ini" <<EOF
[MariaDB Unicode]
Description=MariaDB Connector/ODBC (Unicode)
Driver=$driver
Threading=0
EOF
    cat >"$dir/odbc.ini" <<EOF
[kickclock-test]
Driver=MariaDB Unicode
SERVER=localhost
SOCKET=$socket
PORT=$port
UID=root
PWD=
CHARSET=utf8mb4
EOF
    cat >"$dir/server.env" <<EOF
KC_MARIADB_SOCKET=$socket
KC_MARIADB_PORT=$port
KC_MARIADB_DRIVER=MariaDB Unicode
EOF
    echo "MariaDB test server runs in $dir (socket $socket, port $port)"
}

[ $# -eq 2 ] || fail "usage: $0 start|stop DIR"
case "$1" in
    start) start_server "$2" ;;
    stop) stop_server "$2" ;;
    *) fail "usage: $0 start|stop DIR" ;;
esac
