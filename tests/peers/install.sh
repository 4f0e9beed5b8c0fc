#!/usr/bin/env bash
# Installs the pinned MCP clients (package-lock.json) into the given folder.
# Skipped when that exact lock is installed there already, so the tests also
# run offline once installed; npm's own cache serves a reinstall.
set -euo pipefail
dir=$1
cd "$dir"
stamp=node_modules/.quorlane-installed-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
  echo "MCP peer clients already installed"
  exit 0
fi
npm ci --no-audit --no-fund --prefer-offline --loglevel=error
cp package-lock.json "$stamp"
echo "MCP peer clients installed"
