#!/usr/bin/env bash
# Builds every fuzz target with clang and runs each one for a while on its seed corpus,
# a few at a time, printing one line per target.
#   scripts/fuzz.sh [seconds per target, default 60]
# Environment: FUZZ_JOBS (targets run at once, default 4), FUZZ_TARGETS (names without the
# "fuzz_" prefix, default all), FUZZ_BUILD_JOBS (compile jobs, default 4).
# Each target works in build/fuzz/run/<name>: its corpus grows there (the seeds in
# fuzz/corpus/<name> are only read), and a crash leaves its input as crash-* there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-4}"
build="$root/build/fuzz"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

if [ -n "${FUZZ_TARGETS:-}" ]; then
	read -r -a names <<<"$FUZZ_TARGETS"
else
	names=()
	for f in "$root"/fuzz/*.cpp; do
		names+=("$(basename "$f" .cpp)")
	done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
	-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
	-DZALVO_FUZZ=ON -DZALVO_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "${FUZZ_BUILD_JOBS:-4}" --target "${names[@]/#/fuzz_}" >/dev/null

run_one() {
	local name="$1" seconds="$2" root="$3" build="$4"
	local dir="$build/run/$name"
	mkdir -p "$dir/corpus"
	rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*
	local seeds=()
	if [ -d "$root/fuzz/corpus/$name" ]; then
		seeds=("$root/fuzz/corpus/$name")
	fi
	local status=0
	(cd "$dir" && "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
		-print_final_stats=1 -artifact_prefix="$dir/" corpus "${seeds[@]}" >log.txt 2>&1) || status=$?
	local runs cov corpus found
	runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' || true)
	cov=$(grep -o 'cov: [0-9]*' "$dir/log.txt" | tail -1 | grep -o '[0-9]*' || true)
	corpus=$(find "$dir/corpus" -type f | wc -l)
	found=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | head -1)
	if [ "$status" -eq 0 ] && [ -z "$found" ]; then
		printf '%-24s ok     runs %-9s cov %-6s corpus %s\n' "$name" "${runs:-?}" "${cov:-?}" "$corpus"
	else
		printf '%-24s FAILED runs %-9s cov %-6s %s (log %s)\n' "$name" "${runs:-?}" "${cov:-?}" "${found:-exit $status}" "$dir/log.txt"
	fi
}
export -f run_one

printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$root" "$build"
