#!/usr/bin/env bash
# Configures build/ as both README commands use it: the same build type, flags and
# options every time, so one command never rebuilds what the other built, and the
# tests and benchmarks are always part of the build (a cache left OFF by an earlier
# configure is overridden here).
# Optimised as a developer's RelWithDebInfo build (assertions off in both), without
# debug information: that halves the compile and link time and the build's size.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
      -DKALVIO_BUILD_TESTS=ON -DKALVIO_BUILD_BENCH=ON
