#!/usr/bin/env bash
# Fuzzes the document reader (which also draws, edits, prints and saves
# what it read) and the PNG import for about a minute each on their seed
# corpora (tests/objects/corpus, tests/objects/corpus_png) in a clang build
# of its own; exits non-zero when libFuzzer finds a crash, a leak, a
# time-out or any sanitizer report.
#   scripts/test.d/fuzz.sh [seconds]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
jobs="$(nproc 2>/dev/null || echo 4)"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELM_FUZZ=ON -DVELM_BENCH=OFF -DVELM_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target objects_fuzz_reader objects_fuzz_png_import

# New inputs go to scratch corpora; the seeds in the repository stay as they are.
work="$(mktemp -d)"
work_png="$(mktemp -d)"
trap 'rm -rf "$work" "$work_png"' EXIT
mkdir -p "$build/fuzz-artifacts"
# Every sanitizer report ends the run (the targets are also built with
# -fno-sanitize-recover=all), so any report fails this script.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "fuzz: document reader for ${seconds}s"
"$build/tests/objects/objects_fuzz_reader" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
    "$work" "$root/tests/objects/corpus"
echo "fuzz: PNG import for ${seconds}s"
"$build/tests/objects/objects_fuzz_png_import" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/png-" \
    "$work_png" "$root/tests/objects/corpus_png"
