#!/usr/bin/env bash
# cmake --install into a temporary prefix puts the three programs under bin/
# and their manual pages, compressed, under share/man/man1, and nothing
# else there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
expected="bin/KSLIFT20
bin/KSWEEP20
bin/ksdump
share/man/man1/KSLIFT20.1.gz
share/man/man1/KSWEEP20.1.gz
share/man/man1/ksdump.1.gz"
actual=$(find bin share/man -type f | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    echo "installed:"; echo "$actual"; echo "expected:"; echo "$expected"
    exit 1
fi
for program in KSLIFT20 KSWEEP20 ksdump; do
    [ -x "bin/$program" ] || { echo "bin/$program is not executable"; exit 1; }
done
"$prefix/bin/ksdump" --version | grep -q '^ksdump '
