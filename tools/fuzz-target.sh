#!/usr/bin/env bash
# Runs one fuzz target of a `make fuzz` build for a number of seconds:
#   tools/fuzz-target.sh <build folder> <target> [seconds] [more libFuzzer options]
# The working corpus grows in <build>/fuzz-corpus/<target> from the seed corpus in
# fuzz/corpus/<target>; an input that makes the target fail is kept in
# <build>/fuzz-findings/<target>/ and belongs, once mended, in fuzz/regressions/<target>/.
set -euo pipefail
build=$1
target=$2
seconds=${3:-60}
shift $(($# < 3 ? $# : 3))
root=$(cd "$(dirname "$0")/.." && pwd)
work="$build/fuzz-corpus/$target"
findings="$build/fuzz-findings/$target"
mkdir -p "$work" "$findings"
options=(-max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 -timeout=10
         -artifact_prefix="$findings/" -print_final_stats=1)
# Targets that need a scratch file keep it in memory where they can.
[ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
[ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
exec "$build/bin/fuzz_$target" "${options[@]}" "$@" "$work" "$root/fuzz/corpus/$target"
