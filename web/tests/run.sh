#!/bin/sh
# Runs the browser tests (node's test runner, playwright-core driving the
# chromium on PATH) and the page's keystroke tests after installing playwright-core from the lock file; with
# a script name, that script instead (run.sh frame_cost.mjs: the page's cost
# a frame). Without node, npm or chromium it says so and skips them.
set -eu
for tool in node npm chromium; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "test-web: SKIPPED: the browser tests need $tool on PATH, and it is not there (make deps installs it)"
    exit 0
  fi
done
cd "$(dirname "$0")"
installed=node_modules/.package-lock.json
if [ ! -e "$installed" ] || [ package-lock.json -nt "$installed" ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
if [ $# -gt 0 ]; then
  exec node "$@"
fi
exec node --test browser.test.mjs keystroke.test.mjs
