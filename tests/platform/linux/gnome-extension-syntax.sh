#!/bin/sh
# Both forms of our GNOME Shell extension parse: the script for GNOME Shell
# 40 to 44 and the module for 45 on. Only GNOME 43 runs here (Debian 12), so
# the module is checked by node's parser alone; its imports are not loaded.
# usage: gnome-extension-syntax.sh <node> <folder of the built forms>
set -eu
node=$1
built=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$built/shell-40/extension.js" "$scratch/script.cjs"
cp "$built/shell-45/extension.js" "$scratch/module.mjs"
"$node" --check "$scratch/script.cjs"
"$node" --check "$scratch/module.mjs"
grep -q '^export default class .* extends Extension' "$scratch/module.mjs"
grep -q '^function init()' "$scratch/script.cjs"
