#!/usr/bin/env bash
# Sets up, builds the release engine and runs its main job. Arguments go to the engine;
# without arguments it runs the sample project headless for a fixed number of frames.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZALVO_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target zalvo

if [ $# -gt 0 ]; then
	exec "$build/zalvo" "$@"
fi
exec "$build/zalvo" --headless --path "$root/samples/hello" --quit-after 300
