#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's packages.
# Fast when everything is present: it only asks dpkg, and runs apt-get only for what is missing.
set -euo pipefail

packages=(
	build-essential cmake ninja-build ccache pkg-config python3 clang
	libgtest-dev libgmock-dev libbenchmark-dev
	libmbedtls-dev unicode-data
	libpolyclipping-dev libstb-dev
	zlib1g-dev libzstd-dev libbrotli-dev
	libminizip-dev libpcre2-dev
	libpng-dev libjpeg62-turbo-dev libwebp-dev libminiupnpc-dev libtbb-dev
	libastcenc-dev librsvg2-dev libsdl2-dev ca-certificates
	libfontconfig-dev fonts-dejavu-core libspeechd-dev libasound2-dev libvulkan-dev
	libabsl-dev nlohmann-json3-dev rapidjson-dev
)

missing=()
for p in "${packages[@]}"; do
	if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
		missing+=("$p")
	fi
done

if [ ${#missing[@]} -gt 0 ]; then
	echo "setup: installing ${missing[*]}"
	SUDO=""
	if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
	export DEBIAN_FRONTEND=noninteractive
	$SUDO apt-get update -q
	$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
