#!/bin/sh
# Installs what is missing, builds feldo, and converts the sample file list.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
cmake --preset default
cmake --build --preset default
./build/default/feldo samples/files.lst build/default/files.cat
echo "The catalog is in build/default/files.cat"
