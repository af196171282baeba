#!/usr/bin/env bash
# Builds Larkspur8 and Larknote8 (Release) into build/bin/, creates the
# databases there on the first run, and starts Larkspur8 (or Larknote8 with
# "./run.sh notes").
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
if [ ! -f build/bin/data/Larkspur8.db ] || [ ! -f build/bin/data/Larknote8.db ]; then
  build/bin/larkspur-setup build/bin
fi
export LANG="${LANG:-C.UTF-8}"
case "${1:-}" in
  notes) exec build/bin/Larknote8 ;;
  *) exec build/bin/Larkspur8 ;;
esac
