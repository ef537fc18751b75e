#!/bin/sh
# Installs what is missing, builds feldo with warnings as errors, and runs
# every test.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
