#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# The same build/ as the test command; only the program and what it loads are built here.
bash scripts/configure-build.sh
cmake --build build -j "$(nproc)" --target kalvio-id-design
exec build/bin/kalvio-id-design "$@"
