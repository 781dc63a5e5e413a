#!/usr/bin/env bash
# cmake --install --strip, as the README gives it, into a temporary root:
# the stripped programs, the compressed manual pages and the documents under
# the prefix, the units in the system unit directory, naming the programs
# where they were put; and the manifest that removes them lists them all.
# Output is read whole before it is matched: under pipefail, a writer cut
# off by grep -q would fail the pipeline with SIGPIPE.
set -euo pipefail
build=$1
unit_dir=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "install_test: $*"; exit 1; }

prefix=/usr/local
DESTDIR=$root cmake --install "$build" --prefix "$prefix" --strip >/dev/null
cd "$root"
expected="${unit_dir#/}/kestle-sweep@.service
${unit_dir#/}/kestle-sweep@.timer
usr/local/bin/KSLIFT20
usr/local/bin/KSWEEP20
usr/local/bin/ksdump
usr/local/share/doc/kestle-tools/README
usr/local/share/doc/kestle-tools/changelog.gz
usr/local/share/doc/kestle-tools/copyright
usr/local/share/doc/kestle-tools/examples/kestle-sweep.cron
usr/local/share/man/man1/KSLIFT20.1.gz
usr/local/share/man/man1/KSWEEP20.1.gz
usr/local/share/man/man1/ksdump.1.gz"
actual=$(find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail $'installed:\n'"$actual"$'\nexpected:\n'"$expected"
listed=$(sed "s|^/||" "$build/install_manifest.txt" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail $'install_manifest.txt lists:\n'"$listed"

for program in KSLIFT20 KSWEEP20 ksdump; do
    [ -x "usr/local/bin/$program" ] || fail "$program is not executable"
    sections=$(readelf -S "usr/local/bin/$program")
    ! grep -q '\.symtab' <<<"$sections" || fail "$program is not stripped"
done
version=$("$root/usr/local/bin/ksdump" --version)
grep -q '^ksdump ' <<<"$version" || fail "ksdump --version: $version"
page=$(zcat usr/local/share/man/man1/KSWEEP20.1.gz)
grep -q '^\.Dt KSWEEP20 1$' <<<"$page" || fail "KSWEEP20.1.gz is not the page"

# The service and the cron line start the KSWEEP20 of this prefix.
grep -qx "ExecStart=$prefix/bin/KSWEEP20" "${unit_dir#/}/kestle-sweep@.service" ||
    fail "service: $(grep ExecStart "${unit_dir#/}/kestle-sweep@.service")"
grep -q " $prefix/bin/KSWEEP20 >>sweep.txt" usr/local/share/doc/kestle-tools/examples/kestle-sweep.cron ||
    fail "cron example: $(grep -v '^#' usr/local/share/doc/kestle-tools/examples/kestle-sweep.cron)"
