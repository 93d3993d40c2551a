#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVIO_BUILD_TESTS=OFF -DKALVIO_BUILD_BENCH=OFF
cmake --build build -j "$(nproc)" --target kalvio-id-design
exec build/bin/kalvio-id-design "$@"
