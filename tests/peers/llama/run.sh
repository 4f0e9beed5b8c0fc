#!/usr/bin/env bash
# The llama.cpp peer test: brings in Debian's llama-server (skipped, status
# 77, when the archive cannot be reached), writes the tiny model, then runs
# the test program, which starts and stops its servers itself.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
program=$2
mkdir -p "$dir"
bash "$here/fetch.sh" "$dir"
status=$?
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
root=$dir/root
# Debian's own python3, whose numpy the gguf writer needs.
if ! PYTHONPATH=$root/usr/lib/python3/dist-packages /usr/bin/python3 "$here/make-model.py" "$dir/tiny.gguf"; then
  echo "could not write the test model (python3-numpy and python3-yaml are needed)" >&2
  exit 1
fi
QUORLANE_LLAMA_ROOT=$root QUORLANE_LLAMA_MODEL=$dir/tiny.gguf exec "$program"
