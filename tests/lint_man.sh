#!/usr/bin/env bash
# Lints the manual page with each formatter at hand; any message from either fails it.
# Exits 77, which CTest reports as skipped, when neither groff nor mandoc is installed.
set -u
page=$1
found=0
status=0
if command -v groff >/dev/null; then
  found=1
  out=$(groff -t -ww -man -z "$page" 2>&1)
  if [ -n "$out" ]; then echo "groff -t -ww -man -z:"; echo "$out"; status=1; fi
fi
if command -v mandoc >/dev/null; then
  found=1
  out=$(mandoc -Tlint "$page" 2>&1)
  rc=$?
  if [ -n "$out" ] || [ $rc != 0 ]; then echo "mandoc -Tlint (rc $rc):"; echo "$out"; status=1; fi
fi
[ $found = 0 ] && { echo "neither groff nor mandoc is installed"; exit 77; }
exit $status
