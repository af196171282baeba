#!/usr/bin/env bash
# Builds everything (Release) and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_WERROR=ON >/dev/null
cmake --build build
cd build
ctest --output-on-failure -j2
