#!/usr/bin/env bash
# Installs what is missing, builds everything (program, tests, benchmarks, fuzz
# targets) and runs every test headless, the bounded fuzz runs included.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
# The whole build takes about 6 GB; say what the disk has, for a run that runs out.
echo "free disk: $(df -h --output=avail . | tail -1 | tr -d ' ')"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

if [ -n "$(find fuzz -name '*.cpp' -print -quit 2>/dev/null)" ]; then
  cmake -S . -B build-fuzz -G Ninja -DKALVIO_FUZZ_ONLY=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
  cmake --build build-fuzz -j "$jobs"
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600
if [ -d build-fuzz ]; then
  ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure
fi
