#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs the Debian packages
# that are missing (scripts/debian-packages.txt is the one list), configures and
# builds, then either starts the app or runs every test.
#
#   scripts/setup.sh run    build and start Quorlane (extra arguments go to the app)
#   scripts/setup.sh test   build, run every test with ctest and check the formatting
#   scripts/setup.sh build  build only
#   scripts/setup.sh sanitize  the core and view tests and an end-to-end start of
#                              the app under ASan and UBSan (build-sanitize)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-build}
shift || true
build_dir=${QUORLANE_BUILD_DIR:-$root/build}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
while read -r pkg; do
  case "$pkg" in ''|'#'*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done < "$root/scripts/debian-packages.txt"
# Node.js and npm run the real MCP client peers in the tests; a machine may
# already carry its own Node.js, which Debian's npm package would conflict with.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
jobs=$(nproc)

release_flags=()
if [ -n "${CI:-}" ]; then
  # Nobody steps through CI's build in a debugger: line tables are all its
  # backtraces need, and a build from nothing takes about a third less.
  release_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${release_flags[@]}" >/dev/null
# Starting the app needs the app alone, not the tests and benchmarks.
targets=()
if [ "$mode" = run ]; then
  targets=(--target quorlane)
fi
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"

case "$mode" in
  run)
    exec "$build_dir/src/quorlane" "$@"
    ;;
  test)
    status=0
    (cd "$build_dir" && ctest --output-on-failure -j "$jobs" --timeout 600 "$@") || status=1
    # The source's own rules: the formatting style, and includes that run one
    # way between the layers (docs/architecture.md).
    bash "$root/scripts/check-format.sh" || status=1
    bash "$root/scripts/check-layers.sh" || status=1
    exit $status
    ;;
  sanitize)
    # The core, the views and the whole app once more under
    # AddressSanitizer and UndefinedBehaviorSanitizer: a malformed history
    # file or a stale reference shows up here even when the release build
    # passes by luck.
    san_dir=${QUORLANE_SANITIZE_BUILD_DIR:-$root/build-sanitize}
    # Line tables are all a sanitizer report needs, and much less to write.
    cmake -S "$root" -B "$san_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUORLANE_SANITIZE=ON \
      -DQUORLANE_BUILD_BENCH=OFF >/dev/null
    cmake --build "$san_dir" -j "$jobs" --target quorlane_core_tests quorlane_ui_tests quorlane_app_end_to_end
    # Qt and the font libraries keep what they allocate until exit; a leak
    # report would be about them, not us. The app started by the end-to-end
    # test inherits these.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    status=0
    echo "Core tests under AddressSanitizer and UndefinedBehaviorSanitizer:"
    "$san_dir/tests/quorlane_core_tests" --gtest_brief=1 || status=1
    echo "View tests under AddressSanitizer and UndefinedBehaviorSanitizer:"
    QT_QPA_PLATFORM=offscreen "$san_dir/tests/quorlane_ui_tests" --gtest_brief=1 || status=1
    echo "The app end to end (every screen, a print, quit) under both sanitizers:"
    "$san_dir/tests/quorlane_app_end_to_end" --gtest_brief=1 \
      --gtest_filter='AppOnDesktopTest.EveryScreenAPrintAndAQuitOnALivedInHome' || status=1
    exit $status
    ;;
  build)
    ;;
  *)
    echo "usage: $0 run|test|build|sanitize" >&2
    exit 2
    ;;
esac
