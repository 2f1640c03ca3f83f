#!/usr/bin/env bash
# Checks that every generated table is current: runs each generator in tools/
# into a fresh folder and compares every file it writes with the checked-in
# file of the same name. Fails on any difference, on a generator that fails
# or writes nothing, and on an output whose checked-in file is missing or
# not unique.
#
# Usage: tools/check-generated.sh [reference text]
# The reference text the generators read is the argument, else $QUORREL_REFERENCE.
set -euo pipefail
cd "$(dirname "$0")/.."

reference=${1:-${QUORREL_REFERENCE:-}}
if [ -z "$reference" ] || [ ! -r "$reference" ]; then
    echo "check-generated: no readable reference text (give it as the argument or in QUORREL_REFERENCE)" >&2
    exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
generators=(tools/gen_*.py)
[ -e "${generators[0]}" ] || { echo "check-generated: no generators in tools/" >&2; exit 1; }
for gen in "${generators[@]}"; do
    name=$(basename "$gen" .py)
    out="$scratch/$name"
    mkdir "$out"
    if ! python3 "$gen" "$reference" "$out" > "$scratch/$name.log" 2>&1; then
        echo "check-generated: $gen failed:" >&2
        cat "$scratch/$name.log" >&2
        failed=1
        continue
    fi
    produced=$(find "$out" -type f | sort)
    if [ -z "$produced" ]; then
        echo "check-generated: $gen wrote nothing" >&2
        failed=1
        continue
    fi
    while IFS= read -r file; do
        rel=${file#"$out"/}
        mapfile -t kept < <(git ls-files -- "$rel" "*/$rel")
        if [ "${#kept[@]}" -ne 1 ]; then
            echo "check-generated: $gen writes $rel, but ${#kept[@]} checked-in files have that name" >&2
            failed=1
        elif ! diff -u "${kept[0]}" "$file" >&2; then
            echo "check-generated: ${kept[0]} differs from what $gen writes now" >&2
            failed=1
        fi
    done <<< "$produced"
done
if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "check-generated: every generated file is current"
