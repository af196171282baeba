#!/usr/bin/env bash
# Starts (start DIR) or stops (stop DIR) two Radicale servers for the sync
# tests: a plain one and one serving TLS with a certificate made here. DIR
# receives the storage folders, the user file and the ports
# (port, tls-port), which the tests read.
set -euo pipefail
cmd=$1
dir=$2

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

wait_port() {
  for _ in $(seq 1 100); do
    if python3 -c "import socket,sys; s=socket.socket(); s.settimeout(0.2); s.connect(('127.0.0.1',$1))" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  echo "radicale did not start on port $1" >&2
  return 1
}

stop_all() {
  for f in "$dir"/*.pid; do
    [ -e "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
}

case "$cmd" in
start)
  "$0" stop "$dir" 2>/dev/null || true
  rm -rf "$dir"
  mkdir -p "$dir"
  # plain passwords for one user, bcrypt would need python3-bcrypt
  printf 'lark:secret\n' > "$dir/users"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" 2>/dev/null
  # Radicale syncs every item to disk: storage in memory where the system has it
  store="$dir"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    store=$(mktemp -d /dev/shm/lark-radicale.XXXXXX)
    echo "$store" > "$dir/store"
  fi
  common=(--auth-type htpasswd --auth-htpasswd-filename "$dir/users"
          --auth-htpasswd-encryption plain --logging-level warning
          --rights-type owner_only)
  port=$(free_port)
  radicale --config "" --server-hosts "127.0.0.1:$port" --no-server-ssl \
    --storage-filesystem-folder "$store/storage" "${common[@]}" \
    > "$dir/plain.log" 2>&1 &
  echo $! > "$dir/plain.pid"
  wait_port "$port"
  echo "$port" > "$dir/port"
  tport=$(free_port)
  radicale --config "" --server-hosts "127.0.0.1:$tport" --server-ssl \
    --server-certificate "$dir/cert.pem" --server-key "$dir/key.pem" \
    --storage-filesystem-folder "$store/storage-tls" "${common[@]}" \
    > "$dir/tls.log" 2>&1 &
  echo $! > "$dir/tls.pid"
  wait_port "$tport"
  echo "$tport" > "$dir/tls-port"
  ;;
stop)
  stop_all
  if [ -f "$dir/store" ]; then
    rm -rf "$(cat "$dir/store")"
    rm -f "$dir/store"
  fi
  ;;
esac
