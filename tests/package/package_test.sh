#!/usr/bin/env bash
# CPack builds the .deb once, under a narrow umask as a packager's may be;
# its control fields, its files and their modes are what a sysop's dpkg
# will see, and lintian, where it is installed, finds no error or warning.
# Under pipefail a writer that a grep -q or head leaves behind dies of
# SIGPIPE and fails its pipeline, however right the answer: a command's
# output is read whole first, into a variable, and matched from there.
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "package_test: $*"; exit 1; }

(umask 077 && cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >cpack.log 2>&1) || {
    cat "$out/cpack.log"
    exit 1
}
deb=$(ls "$out"/*.deb)
[ "$(basename "$deb")" = "kestle-tools_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "unexpected package name: $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestle-tools ]
[ "$(field Version)" = "$version" ]
[ "$(field Section)" = admin ] || fail "Section: $(field Section)"
[ -z "$(field Recommends)" ] || fail "Recommends: $(field Recommends)"
depends=$(field Depends)
grep -q 'libc6' <<<"$depends" || fail "Depends: $depends"
description=$(field Description)
[ "${description%%$'\n'*}" = "maintenance and upgrade tools for the Kestle V2.0 door's data files" ] ||
    fail "Description: $description"

# Every file, and the modes Debian wants: directories and programs 0755,
# everything else 0644, all root's.
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $NF}' <<<"$listing" | LC_ALL=C sort)
expected="./lib/systemd/system/kestle-sweep@.service
./lib/systemd/system/kestle-sweep@.timer
./usr/bin/KSLIFT20
./usr/bin/KSWEEP20
./usr/bin/ksdump
./usr/share/doc/kestle-tools/README
./usr/share/doc/kestle-tools/changelog.gz
./usr/share/doc/kestle-tools/copyright
./usr/share/doc/kestle-tools/examples/kestle-sweep.cron
./usr/share/lintian/overrides/kestle-tools
./usr/share/man/man1/KSLIFT20.1.gz
./usr/share/man/man1/KSWEEP20.1.gz
./usr/share/man/man1/ksdump.1.gz"
[ "$files" = "$expected" ] || fail $'the package holds:\n'"$files"
odd=$(awk '!(($1 == "drwxr-xr-x") || ($1 == "-rwxr-xr-x" && $NF ~ /^\.\/usr\/bin\//) ||
             ($1 == "-rw-r--r--" && $NF !~ /^\.\/usr\/bin\//)) || $2 != "root/root"' <<<"$listing")
[ -z "$odd" ] || fail $'modes or owners:\n'"$odd"

dpkg-deb -x "$deb" "$out/root"
cd "$out/root"
for program in KSLIFT20 KSWEEP20 ksdump; do
    sections=$(readelf -S "usr/bin/$program")
    ! grep -q '\.symtab' <<<"$sections" || fail "$program is not stripped"
done
[ "$("$out/root/usr/bin/ksdump" --version)" = "ksdump $version" ] || fail "ksdump --version"

# Compressed as gzip -9n does it: no name, no time stamp, maximum compression.
for compressed in usr/share/man/man1/*.gz usr/share/doc/kestle-tools/changelog.gz; do
    header=$(od -An -tx1 -N10 "$compressed" | tr -d ' \n')
    [ "$header" = 1f8b08000000000002${header:18:2} ] || fail "$compressed: gzip header $header"
done
for page in KSLIFT20 KSWEEP20 ksdump; do
    text=$(zcat "usr/share/man/man1/$page.1.gz")
    grep -qx "\.Os kestle-tools $version" <<<"$text" || fail "$page.1: no .Os line"
done
zcat usr/share/doc/kestle-tools/changelog.gz >"$out/changelog"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's last entry is not $version"
IFS= read -r format <usr/share/doc/kestle-tools/copyright
[ "$format" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] ||
    fail "copyright is not in the machine-readable format"
# The sysops' README, not the developers'.
! grep -q 'scripts/' usr/share/doc/kestle-tools/README || fail "README names the developers' scripts"
# No recipe preloads a library: the board's clock is KESTLE_CLOCK.
recipes=$(cat lib/systemd/system/* usr/share/doc/kestle-tools/README usr/share/doc/kestle-tools/examples/*
    zcat usr/share/man/man1/*.gz)
! grep -n LD_PRELOAD <<<"$recipes" || fail "a recipe preloads a library"

# dpkg installs it into an empty root, removes it, installs it again and
# purges it, leaving nothing. Its scripts run outside that root
# (chrootless), with a systemctl that records its calls first on PATH (and
# deb-systemd-invoke's): they reload systemd only where it runs, which for
# dpkg is where the root has /run/systemd/system; the removal disables a
# door's enabled timer before the units go, stopping it too where systemd
# runs, and notes it; the reinstall enables it again, starting it where
# systemd runs. The purge takes the nights' documents and the note.
if [ "$(id -u)" -eq 0 ]; then
    mkdir "$out/bin"
    for tool in systemctl deb-systemd-invoke; do
        printf '#!/bin/sh\necho "%s $*" >>"$SYSTEMCTL_CALLS"\n' "$tool" >"$out/bin/$tool"
        chmod +x "$out/bin/$tool"
    done
    for systemd in absent running; do
        target=$out/dpkg-$systemd
        mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
        touch "$target/var/lib/dpkg/status"
        [ "$systemd" = absent ] || mkdir -p "$target/run/systemd/system"
        export SYSTEMCTL_CALLS=$out/systemctl-$systemd
        dpkg_in() {
            PATH=$out/bin:/usr/sbin:/usr/bin:/sbin:/bin \
                dpkg --root="$target" --force-script-chrootless --force-depends --log=/dev/null "$@" \
                >>"$out/dpkg.log" 2>&1 || { cat "$out/dpkg.log"; fail "dpkg $*"; }
        }
        dpkg_in -i "$deb"
        [ -f "$target/lib/systemd/system/kestle-sweep@.service" ] || fail "dpkg did not install the service"
        wants=$target/etc/systemd/system/timers.target.wants
        mkdir -p "$wants" "$target/var/lib/kestle-sweep"
        ln -s /lib/systemd/system/kestle-sweep@.timer "$wants/kestle-sweep@srv-bbs-kestle.timer"
        echo '{}' >"$target/var/lib/kestle-sweep/srv-bbs-kestle.json"
        timer=$wants/kestle-sweep@srv-bbs-kestle.timer
        dpkg_in -r kestle-tools
        [ ! -e "$timer" ] && [ ! -L "$timer" ] || fail "the removal left the door's timer enabled"
        [ -s "$target/var/lib/kestle-tools/enabled-timers" ] || fail "the removal noted no enabled timer"
        dpkg_in -i "$deb"
        [ "$(readlink "$timer")" = /lib/systemd/system/kestle-sweep@.timer ] ||
            fail "the reinstall did not enable the door's timer again"
        dpkg_in -P kestle-tools
        left=$(find "$target" \( -path "$target/var" -o -path "$target/run" \) -prune -o ! -type d -print)
        [ -z "$left" ] || fail $'the purge left:\n'"$left"
        [ ! -e "$target/var/lib/kestle-sweep" ] || fail "the purge left /var/lib/kestle-sweep"
        calls=$(cat "$SYSTEMCTL_CALLS" 2>/dev/null || true)
        expected=
        [ "$systemd" = absent ] ||
            expected=$'systemctl daemon-reload\nsystemctl stop kestle-sweep@srv-bbs-kestle.timer\nsystemctl daemon-reload\nsystemctl daemon-reload\ndeb-systemd-invoke start kestle-sweep@srv-bbs-kestle.timer\nsystemctl stop kestle-sweep@srv-bbs-kestle.timer\nsystemctl daemon-reload'
        [ "$calls" = "$expected" ] || fail "with systemd $systemd, the scripts called systemctl: ${calls:-never}"
    done
fi

if command -v lintian >/dev/null; then
    status=0
    lintian --display-info --pedantic --fail-on error,warning "$deb" >"$out/lintian.log" 2>&1 || status=$?
    grep -v '^running with root privileges' "$out/lintian.log" || true
    [ "$status" -eq 0 ] || fail "lintian found errors or warnings"
else
    echo "lintian is not installed; the package was not checked with it"
fi
