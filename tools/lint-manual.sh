#!/bin/sh
# Checks a configured manual page: groff with every warning on (for each
# platform's manual made of it, see HACKING.md), and mandoc's
# linter when it is installed (tools/install-deps.sh test installs both),
# must report nothing, and no @VARIABLE@ of the template may be left.
#   sh tools/lint-manual.sh build/ci/man/feldo.1
set -eu
page=$1
command -v groff >/dev/null || { echo "lint-manual: groff is not installed" >&2; exit 1; }

status=0
if grep -n '@[A-Za-z_]*@' "$page"; then
  echo "lint-manual: $page keeps template variables" >&2
  status=1
fi
# The page as Linux reads it, and as the Windows and DOS manuals are made of it.
for platform in linux windows dos; do
  report=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z -dplatform=$platform "$page" 2>&1) || status=1
  if [ -n "$report" ]; then
    echo "$platform: $report" >&2
    status=1
  fi
done
if command -v mandoc >/dev/null; then
  mandoc -Tlint "$page" >&2 || status=1
fi
[ "$status" -eq 0 ] && echo "lint-manual: $page is clean"
exit "$status"
