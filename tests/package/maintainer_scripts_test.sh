#!/usr/bin/env bash
# The package's maintainer scripts over a root of their own (DPKG_ROOT), as
# dpkg calls them, on a host where systemd does not run (a chroot, a
# container being built): the doors' timers are noted and unlinked on
# remove, linked again on the reinstall's configure, and forgotten on
# purge; a sysop's own files (a drop-in) stay; a noted line that is not
# the package's own is never linked.
set -euo pipefail
scripts=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "maintainer_scripts_test: $*"; exit 1; }
run() { DPKG_ROOT=$root sh "$scripts/$1" "${@:2}" || fail "$1 $*: status $?"; }

units=$root/etc/systemd/system
wants=$units/timers.target.wants
template=/lib/systemd/system/kestle-sweep@.timer
mkdir -p "$wants" "$units/kestle-sweep@srv-bbs-kestle.service.d"
echo '[Service]' >"$units/kestle-sweep@srv-bbs-kestle.service.d/override.conf"
for instance in srv-bbs-kestle 'srv-bbs-old\x2ddoor'; do
    ln -s "$template" "$wants/kestle-sweep@$instance.timer"
done
ln -s /lib/systemd/system/other.timer "$wants/other.timer"
links() { (cd "$units" && find . -type l -printf '%P -> %l\n' | sort); }
before=$(links)

run postinst configure ''
[ "$(links)" = "$before" ] || fail "the first configure changed the links: $(links)"

run prerm remove
run postrm remove
[ "$(links)" = "timers.target.wants/other.timer -> /lib/systemd/system/other.timer" ] ||
    fail "after remove the links are: $(links)"
[ -s "$root/var/lib/kestle-tools/enabled-timers" ] || fail "nothing noted the enabled timers"

run postinst configure 2.0.0
[ "$(links)" = "$before" ] || fail $'the reinstall linked:\n'"$(links)"$'\nnot:\n'"$before"
[ ! -e "$root/var/lib/kestle-tools" ] || fail "the note stays after the reinstall"

# A note that is not prerm's: another unit, a path out of the folder, a
# target elsewhere.
run prerm remove
run postrm remove
printf '%s\n' "timers.target.wants/evil.timer $template" \
    "../../../tmp/kestle-sweep@x.timer $template" \
    "timers.target.wants/kestle-sweep@x.timer /tmp/evil" >>"$root/var/lib/kestle-tools/enabled-timers"
run postinst configure 2.0.0
[ "$(links)" = "$before" ] || fail $'a noted line not the package\'s was linked:\n'"$(links)"

run prerm remove
run postrm remove
run postrm purge
[ ! -e "$root/var/lib/kestle-tools" ] || fail "the purge left the note"
run postinst configure ''
[ "$(links)" = "timers.target.wants/other.timer -> /lib/systemd/system/other.timer" ] ||
    fail "after purge and install the links are: $(links)"
[ -f "$units/kestle-sweep@srv-bbs-kestle.service.d/override.conf" ] || fail "the sysop's drop-in went"
