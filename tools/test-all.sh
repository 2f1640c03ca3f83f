#!/usr/bin/env bash
# Builds and runs every test: the generated tables against their generators,
# the plain build, the sanitizer build, the benchmarks (built, run briefly)
# and the fuzz targets (run for a bounded time, FUZZ_JOBS jobs at once).
# The generators read the reference text: QUORREL_REFERENCE, else the one
# found in the shared folder beside the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
fuzz_jobs=${FUZZ_JOBS:-2}

reference=${QUORREL_REFERENCE:-$(grep -l -s -E '^# .*: Result codes and their names$' ../shared/*/*.md 2>/dev/null | head -n 1 || true)}
if [ -n "$reference" ]; then
    bash tools/check-generated.sh "$reference"
elif [ "${CI:-}" = true ]; then
    echo "test-all: no reference text for the generated-table check (set QUORREL_REFERENCE)" >&2
    exit 1
else
    echo "test-all: no reference text found: the generated tables are not checked (set QUORREL_REFERENCE)" >&2
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORREL_BUILD_BENCH=ON
cmake --build build -j "$jobs"
# Glimmet and its program tests must be there: a build that left them out fails here.
for must in build/upgrader/gui/glimmet build/tests/gui/glimmet_gui_tests; do
    [ -x "$must" ] || { echo "test-all: $must was not built" >&2; exit 1; }
done
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORREL_SANITIZE=ON
cmake --build build-san -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-san --output-on-failure -j "$jobs"

# Benchmarks: a short run shows they still work.
for b in build/bench/*_bench; do
    [ -x "$b" ] && "$b" --benchmark_min_time=0.05
done

# Fuzz targets, built with clang and the sanitizers.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORREL_BUILD_FUZZ=ON -DQUORREL_BUILD_TESTS=OFF -DQUORREL_BUILD_GLIMMET=OFF
cmake --build build-fuzz -j "$jobs"
# Each target runs in a scratch folder of its own: the -jobs logs land there,
# and so do crash artifacts, which are kept with the logs when a run fails.
# The targets' temporary files go to the scratch's tmp/, which must be
# empty again afterwards.
for f in build-fuzz/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    exe="$PWD/$f"
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/test-all-$name.XXXXXX")
    mkdir "$scratch/corpus" "$scratch/tmp"
    seeds="fuzz/corpus/$name"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$scratch/corpus"/
    # fuzz_compile mutates with the language's words, which the build writes
    # beside it from the compiler's tables.
    dict=()
    if [ "$name" = fuzz_compile ]; then
        [ -s "$exe.dict" ] || { echo "test-all: $exe.dict was not built" >&2; exit 1; }
        dict=(-dict="$exe.dict")
    fi
    if ! (cd "$scratch" && TMPDIR="$scratch/tmp" "$exe" -jobs="$fuzz_jobs" -workers="$fuzz_jobs" \
            -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -artifact_prefix="$scratch/" \
            ${dict[@]+"${dict[@]}"} corpus); then
        tail -n 40 "$scratch"/fuzz-*.log >&2 || true
        echo "test-all: $name failed; logs and artifacts are in $scratch" >&2
        exit 1
    fi
    left=$(ls -A "$scratch/tmp")
    if [ -n "$left" ]; then
        echo "test-all: $name left behind: $left" >&2
        exit 1
    fi
    rm -rf "$scratch"
done
echo "all tests passed"
