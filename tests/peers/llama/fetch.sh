#!/usr/bin/env bash
# Brings Debian unstable's llama.cpp server and the gguf writer into a folder,
# without touching the system: a private apt configuration (its own sources
# list, package lists and cache) downloads the packages, and dpkg -x unpacks
# them. The server then runs through the unpacked loader with the unpacked
# libraries, since it is built against a newer C library than this system's.
#
# Exit status 0: ready; 77: the archive cannot be reached (the caller skips).
set -uo pipefail
dir=$1
root=$dir/root
stamp=$dir/.fetched
packages=(llama.cpp-tools libllama0 libggml0 libssl3t64 libc6 libstdc++6 libgcc-s1 libgomp1 libzstd1 zlib1g
  python3-gguf)

if [ -f "$stamp" ] && [ -x "$root/usr/bin/llama-server" ]; then
  echo "llama-server already unpacked in $root"
  exit 0
fi

apt=$dir/apt
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/debs"
: >"$apt/status"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian unstable main" \
  >"$apt/sources.list"
opts=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o Dir::Etc::sourceparts=- -o "Dir::State::Lists=$apt/lists"
  -o "Dir::Cache=$apt/cache" -o "Dir::State::status=$apt/status" -o APT::Architecture=amd64
  -o Debug::NoLocking=1 -o Acquire::Retries=2)

if ! timeout 600 apt-get "${opts[@]}" -q update >"$apt/update.log" 2>&1 \
  || grep -q "^\(E\|Err\):" "$apt/update.log"; then
  echo "SKIPPED: Debian's unstable archive cannot be reached; the llama-server peer test needs it"
  tail -5 "$apt/update.log"
  exit 77
fi
if ! (cd "$apt/debs" && timeout 600 apt-get "${opts[@]}" -q download "${packages[@]}") >"$apt/download.log" 2>&1; then
  echo "SKIPPED: the llama.cpp packages could not be downloaded from Debian's unstable archive"
  tail -5 "$apt/download.log"
  exit 77
fi
rm -rf "$root"
mkdir -p "$root"
for deb in "$apt"/debs/*.deb; do
  dpkg -x "$deb" "$root"
done
if [ ! -x "$root/usr/bin/llama-server" ]; then
  echo "the unpacked llama.cpp-tools holds no usr/bin/llama-server" >&2
  exit 1
fi
touch "$stamp"
echo "llama-server unpacked in $root"
