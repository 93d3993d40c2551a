#!/usr/bin/env bash
# Installs what is missing, builds everything (program, tests, benchmarks, fuzz
# targets) and runs every test headless, the bounded fuzz runs included.
set -euo pipefail
cd "$(dirname "$0")/.."

# How long each stage took, said as it ends and again at the end (also of a failed run),
# so a slow stage shows in every run.
stage_start=$SECONDS
stage_times=()
stage_done() {
  local took=$((SECONDS - stage_start))
  stage_times+=("$(printf '%-13s %3d min %02d s' "$1" $((took / 60)) $((took % 60)))")
  echo "== $1: $((took / 60)) min $((took % 60)) s"
  stage_start=$SECONDS
}
run_home=""
finish() {
  local status=$?
  [ -n "$run_home" ] && rm -rf "$run_home"
  echo "== Time of each stage:"
  printf '   %s\n' "${stage_times[@]}"
  if [ "$status" -ne 0 ]; then
    echo "   (failed $((SECONDS - stage_start)) s into the stage after these)"
  fi
  local total=$SECONDS
  echo "   total         $(printf '%3d min %02d s' $((total / 60)) $((total % 60)))"
  return $status
}
trap finish EXIT

bash scripts/install-deps.sh
stage_done dependencies
jobs=$(nproc)
# The whole build takes about 6 GB; say what the disk has, for a run that runs out.
echo "free disk: $(df -h --output=avail . | tail -1 | tr -d ' ')"

bash scripts/configure-build.sh
cmake --build build -j "$jobs"
stage_done build

fuzz=""
if [ -n "$(find fuzz -name '*.cpp' -print -quit 2>/dev/null)" ]; then
  fuzz=yes
  cmake -S . -B build-fuzz -G Ninja -DKALVIO_FUZZ_ONLY=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
  # The fuzz targets and what they link; nothing else of the folders they come from.
  cmake --build build-fuzz -j "$jobs" --target fuzzers
  stage_done "fuzz build"
fi

export QT_QPA_PLATFORM=offscreen
# Every test binary makes a home of its own (tests/common/OwnHome.cpp). The run itself
# gets an empty home too, so what the developer's home holds cannot matter; afterwards
# that home must still be empty, or some test wrote outside its own folders.
run_home=$(mktemp -d "${TMPDIR:-/tmp}/kalvio-run-home-XXXXXX")
export HOME="$run_home" XDG_DATA_HOME="$run_home/.local/share" XDG_CONFIG_HOME="$run_home/.config" \
       XDG_CACHE_HOME="$run_home/.cache" VANTA_LOG_DIR="$run_home/vantalog"
unset KALVIO_OWN_HOME

# The build's program folder is also where a program started from the build keeps its
# settings: the tests read it as it stands and must leave it so. Its listing (kinds,
# links' targets, files' digests) before and after the run.
program_folder_state() {
  (cd build/bin && find . -mindepth 1 -printf '%y %p %l\n' | LC_ALL=C sort \
     && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}
program_folder_before=$(program_folder_state)

# A build that made no tests must not pass as a tested one.
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 600 --no-tests=error
stage_done tests
if [ -n "$fuzz" ]; then
  ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure --no-tests=error
  stage_done "fuzz runs"
fi

left=$(find "$run_home" -mindepth 1 | sed "s|^$run_home|~|")
if [ -n "$left" ]; then
  echo "The tests wrote outside their own homes:" >&2
  echo "$left" >&2
  exit 1
fi
echo "The tests left the home untouched."
if ! changed=$(diff <(echo "$program_folder_before") <(program_folder_state)); then
  echo "The tests changed the build's program folder (build/bin; < before, > after):" >&2
  echo "$changed" >&2
  exit 1
fi
echo "The tests left the build's program folder as they found it."
