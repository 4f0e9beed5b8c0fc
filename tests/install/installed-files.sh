#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts exactly the expected files
# there, and the desktop entry and the software-centre metadata pass their
# validators and agree with each other, with the window and with the version.
#
#   installed-files.sh <build folder> <application id> <version>
set -euo pipefail
build=$1 id=$2 version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/common.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$work/installed"
expected_files "$id" >"$work/expected"
if ! diff -u "$work/expected" "$work/installed"; then
  fail "the installed files differ from the expected ones (- expected, + installed)"
fi

check_desktop_data "$prefix" "$id" "$version"
[ -x "$prefix/bin/quorlane" ] || fail "bin/quorlane is not executable"
echo "ok: $(wc -l <"$work/installed") files, entry and metadata valid"
