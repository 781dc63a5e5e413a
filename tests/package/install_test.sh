#!/usr/bin/env bash
# cmake --install --strip, as the README gives it, into a temporary root:
# the stripped programs, the compressed manual pages, the documents and the
# units under the prefix and nowhere else, naming the programs where they
# were put; and the manifest that removes them lists them all. Then where
# the units go for other prefixes, and for a unit directory given.
# Output is read whole before it is matched: under pipefail, a writer cut
# off by grep -q would fail the pipeline with SIGPIPE.
set -euo pipefail
build=$1
source=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "install_test: $*"; exit 1; }

prefix=/usr/local
DESTDIR=$root cmake --install "$build" --prefix "$prefix" --strip >/dev/null
cd "$root"
unit_dir=usr/local/lib/systemd/system
expected="usr/local/bin/KSLIFT20
usr/local/bin/KSWEEP20
usr/local/bin/ksdump
$unit_dir/kestle-sweep@.service
$unit_dir/kestle-sweep@.timer
usr/local/share/doc/kestle-tools/README
usr/local/share/doc/kestle-tools/changelog.gz
usr/local/share/doc/kestle-tools/copyright
usr/local/share/doc/kestle-tools/examples/kestle-sweep.cron
usr/local/share/lintian/overrides/kestle-tools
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
service=$(cat "$unit_dir/kestle-sweep@.service")
grep -q "^ExecStart=.* $prefix/bin/KSWEEP20 " <<<"$service" || fail "service: $(grep ExecStart <<<"$service")"
grep -q " $prefix/bin/KSWEEP20 --directory /srv/bbs/kestle --report --json " usr/local/share/doc/kestle-tools/examples/kestle-sweep.cron ||
    fail "cron example: $(grep -v '^#' usr/local/share/doc/kestle-tools/examples/kestle-sweep.cron)"

# The units' directory for each prefix, and one given, by the install's own
# script: $1 the prefix, $2 the directory given (or empty), $3 where the
# units must land.
units_for() {
    local staging
    staging=$(mktemp -d "$root/units.XXXXXX")
    DESTDIR=$staging cmake -DCMAKE_INSTALL_PREFIX="$1" -Dkestle_unit_dir="$2" \
        -Dkestle_system_unit_dir=/lib/systemd/system -Dkestle_templates="$source/packaging" \
        -Dkestle_written="$staging.written" -Dkestle_bindir=bin -Dkestle_examples_dir=share/doc/kestle-tools/examples \
        -P "$source/packaging/install_with_program_path.cmake" >/dev/null
    local units
    units=$(cd "$staging" && find . -name 'kestle-sweep@*' -printf '%h\n' | sort -u)
    [ "$units" = ".$3" ] || fail "prefix $1, unit directory '$2': the units went to ${units:-nowhere}, not $3"
}
units_for /opt/kestle "" /opt/kestle/lib/systemd/system
units_for /usr "" /lib/systemd/system
units_for /usr/local /etc/systemd/system /etc/systemd/system
units_for /opt/kestle lib/units /opt/kestle/lib/units
