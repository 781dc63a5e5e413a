#!/usr/bin/env bash
# The packaged timer and service under a real systemd, started for the test
# in private namespaces (throwaway-systemd) over the files of the .deb:
# - the timer enables with the sysops' README's own command and starts no
#   night, though a stamp says the last was days ago; systemd-analyze
#   security scores the service 2.0 or less;
# - a directory that is not there leaves a failed unit;
# - a directory without main.dat: the night warns at warning priority
#   (journalctl -p warning), says "ok": false, and creates nothing there;
# - a night runs on the board's clock from KESTLE_CLOCK, as the board's
#   account, ends in success, leaves nothing in /dev/shm, and its document
#   in /var/lib/kestle-sweep says "ok": true;
# - a main.dat the board cannot read fails the unit, with the reason in the
#   journal and "ok": false in the document;
# - mended, the next night succeeds; removing the package the way dpkg
#   does (prerm, the files, postrm) then leaves no timer, no link and no
#   failed unit behind, also where policy-rc.d refuses the stop; installing
#   it again (the files, postinst) enables and starts the door's timer
#   again, and after a purge nothing is enabled.
# Exits 77 (skipped), saying why, where such a systemd cannot start.
set -euo pipefail
build=$1
make_door=$2
throwaway=$3
skip() { echo "systemd_night_test: skipped: $*"; exit 77; }
fail() { echo "systemd_night_test: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "not root"
[ -f "$throwaway" ] || skip "no throwaway-systemd at $throwaway"
for tool in unshare nsenter python3; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -x /lib/systemd/systemd ] || skip "systemd is not installed"
cgroups=/sys/fs/cgroup/unified
[ -d "$cgroups" ] || cgroups=/sys/fs/cgroup
[ "$(stat -fc %T "$cgroups")" = cgroup2fs ] || skip "no cgroup2 hierarchy at $cgroups"
probe=$cgroups/kestle-probe-$$
mkdir "$probe" 2>/dev/null || skip "$cgroups is not writable"
rmdir "$probe"

work=$(mktemp -d)
pid=
cgroup=
finish() {
    if [ -n "$pid" ]; then
        bash "$throwaway" stop "$pid" >/dev/null 2>&1 || true
        # Its cgroup goes once the last process in it is gone.
        for _ in $(seq 50); do
            [ -n "$cgroup" ] && [ -d "$cgroup" ] || break
            find "$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null || sleep 0.1
        done
    fi
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >cpack.log 2>&1) || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(ls "$work"/deb/*.deb)
root=$work/root
dpkg-deb -x "$deb" "$root"
mkdir "$work/srv"
dpkg-deb -e "$deb" "$work/srv/control"
# The units go where this systemd keeps its own changes (/etc/systemd/system,
# an overlay in the work folder), so that the removal below can take them
# away as dpkg would; the programs and documents come from the package tree.
mkdir "$work/units"
mv "$root"/lib/systemd/system/kestle-sweep@.* "$work/units/"
rm -r "$root/lib/systemd/system"

pid=$(bash "$throwaway" start "$work" "$root" 2>"$work/start.err") ||
    skip "throwaway-systemd did not start: $(cat "$work/start.err") $(tail -n 5 "$work/systemd.log" 2>/dev/null)"
# The cgroup it was started in, the first part of its own cgroup's path.
top=$(awk -F: '$1 == "0" {split($3, parts, "/"); print parts[2]}' "/proc/$pid/cgroup")
case $top in throwaway-systemd-[0-9]*) cgroup=$cgroups/$top ;; esac
inside() { bash "$throwaway" exec "$pid" "$@"; }
# Its /var/lib and /dev/shm are the host's: each gets a private layer, so
# that nothing is written outside the work folder and /dev/shm shows only
# what the nights leave. A policy-rc.d of the host's (a container image's,
# refusing every start and stop to maintainer scripts) is not this
# systemd's policy.
inside sh -c 'mkdir -p /run/var-lib/upper /run/var-lib/work &&
    mount -t overlay overlay -o lowerdir=/var/lib,upperdir=/run/var-lib/upper,workdir=/run/var-lib/work /var/lib &&
    mount -t tmpfs -o mode=1777 tmpfs /dev/shm &&
    if [ -e /usr/sbin/policy-rc.d ]; then mount --bind /dev/null /usr/sbin/policy-rc.d; fi'
for unit in "$work"/units/*; do
    inside sh -c 'cat >"/etc/systemd/system/$1"' sh "${unit##*/}" <"$unit"
done
# A sanitized build's KSWEEP20 gets its options as the other tests give
# them, without the leak check: LeakSanitizer stops the program's threads
# with ptrace, which the unit's system call filter refuses.
if [ -n "${ASAN_OPTIONS:-}${UBSAN_OPTIONS:-}" ]; then
    printf '[Service]\nEnvironment="ASAN_OPTIONS=%s:detect_leaks=0" "UBSAN_OPTIONS=%s"\n' \
        "${ASAN_OPTIONS:-}" "${UBSAN_OPTIONS:-}" >"$work/sanitizer.conf"
    inside mkdir -p /etc/systemd/system/kestle-sweep@.service.d
    inside sh -c 'cat >/etc/systemd/system/kestle-sweep@.service.d/sanitizer.conf' <"$work/sanitizer.conf"
fi
inside systemctl daemon-reload

# A door of the board's account, dated for tonight on the shifted clock,
# without the files a night creates.
board=65534
door=$work/srv/bbs/kestle
mkdir -p "$door"
"$make_door" sample --night "$(env -i date -d '-28 years' +%F)" "$door" >/dev/null
rm -f "$door/main2.dat" "$door/maint.dat" "$door/log.txt"
chown -R "$board:$board" "$work/srv/bbs"

readme=$root/usr/share/doc/kestle-tools/README
enable=$(grep -m 1 'systemctl enable --now kestle-sweep@' "$readme" | sed 's/^ *//')
[ -n "$enable" ] || fail "the README gives no command that enables the timer"
instance=srv-bbs-kestle
service=kestle-sweep@$instance.service
# A timer that catches up would start a night at once: its stamp says the
# last elapse was two days ago, and no random delay puts the night off.
inside sh -c "mkdir -p /var/lib/systemd/timers &&
    touch -d '2 days ago' /var/lib/systemd/timers/stamp-kestle-sweep@$instance.timer &&
    mkdir /etc/systemd/system/kestle-sweep@$instance.timer.d &&
    printf '[Timer]\nRandomizedDelaySec=0\n' >/etc/systemd/system/kestle-sweep@$instance.timer.d/now.conf &&
    systemctl daemon-reload"
inside sh -c "$enable" >/dev/null 2>"$work/enable.err" || fail "$enable: $(cat "$work/enable.err")"
[ "$(inside systemctl is-enabled "kestle-sweep@$instance.timer")" = enabled ] || fail "the timer is not enabled"
[ "$(inside systemctl is-active "kestle-sweep@$instance.timer")" = active ] || fail "the timer is not active"
sleep 3
[ "$(inside systemctl show -p ExecMainStartTimestampMonotonic --value "$service")" = 0 ] ||
    fail "enable --now started a night"
[ ! -e "$door/log.txt" ] && [ ! -e "$door/maint.dat" ] || fail "enable --now ran a night in the door"
inside rm -r "/etc/systemd/system/kestle-sweep@$instance.timer.d"
inside systemctl daemon-reload

security=$(inside systemd-analyze security --no-pager "$service" 2>&1) || true
score=$(sed -n 's/.*Overall exposure level for .*: \([0-9.]*\) .*/\1/p' <<<"$security")
[ -n "$score" ] || fail "systemd-analyze security: $security"
python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) <= 2.0 else 1)' "$score" ||
    fail "systemd-analyze security scores the service $score"

# $1 the property of the service.
property() { inside systemctl show -p "$1" --value "$service"; }
# The last night's document, checked for "ok" ($1) and "status" ($2).
check_document() {
    local document=$work/document.json
    inside cat "/var/lib/kestle-sweep/$instance.json" >"$document" || fail "the night left no document"
    python3 - "$document" "$1" "$2" <<'EOF' || fail "the document does not say ok $1, status $2: $(head -c 1000 "$document")"
import json, sys
document = json.load(open(sys.argv[1]))
sys.exit(0 if document.get("ok") is (sys.argv[2] == "true") and document.get("status") == int(sys.argv[3]) else 1)
EOF
    local left
    left=$(inside ls /var/lib/kestle-sweep)
    [ "$left" = "$instance.json" ] || fail "/var/lib/kestle-sweep holds: $left"
}
# Starts the night and waits for its end; a night that hangs fails the test.
start_night() {
    timeout 120 bash "$throwaway" exec "$pid" systemctl start "$service" 2>"$work/start.err"
}
# The lines the service's last night gave the journal.
night_journal() {
    inside journalctl --no-pager -o cat "_SYSTEMD_INVOCATION_ID=$(property InvocationID)"
}

# A directory that is not there fails the unit, for systemctl --failed.
missing=kestle-sweep@srv-bbs-kestel.service
! timeout 120 bash "$throwaway" exec "$pid" systemctl start "$missing" 2>/dev/null ||
    fail "the night in a missing directory succeeded"
inside systemctl list-units --failed --no-legend --plain | grep -q "^$missing " ||
    fail "the night in a missing directory left no failed unit: $(inside systemctl status --no-pager "$missing" 2>&1)"
inside systemctl reset-failed "$missing"

# A directory without main.dat (a share that did not mount): the night
# warns at warning priority, its document says "ok": false, and it creates
# nothing there.
empty=srv-bbs-empty
mkdir "$work/srv/bbs/empty"
touch "$work/srv/bbs/empty/node.1"
chown -R "$board:$board" "$work/srv/bbs/empty"
timeout 120 bash "$throwaway" exec "$pid" systemctl start "kestle-sweep@$empty.service" ||
    fail "the night without main.dat failed"
[ "$(ls -A "$work/srv/bbs/empty")" = node.1 ] || fail "the night without main.dat left: $(ls -A "$work/srv/bbs/empty")"
warnings=$(inside journalctl --no-pager -o cat -p warning -u "kestle-sweep@$empty.service")
grep -q '^KSWEEP20: no main\.dat in /srv/bbs/empty: .*nothing was created or deleted here' <<<"$warnings" ||
    fail $'journalctl -p warning does not show the warning:\n'"$warnings"$'\nall of it:\n'"$(inside journalctl --no-pager -o cat -u "kestle-sweep@$empty.service")"
inside cat "/var/lib/kestle-sweep/$empty.json" | grep -q '"ok": false' || fail "the document without main.dat is not ok false"
inside rm "/var/lib/kestle-sweep/$empty.json"

# The night, as the timer starts it. The shifted clock is the host's local
# time 28 years back, as no TZ is set: every area freed is logged with that
# date, and its notice is stamped with it.
start_night || fail "the night failed: $(cat "$work/start.err")"
[ "$(property Result)" = success ] || fail "Result=$(property Result)"
[ "$(property ExecMainStatus)" = 0 ] || fail "ExecMainStatus=$(property ExecMainStatus)"
night=$(inside env -i date -d '-28 years' +%m/%d/%y)
earlier=$(inside env -i date -d '-28 years -1 hour' +%m/%d/%y)
[ -s "$door/log.txt" ] || fail "the night freed nothing"
if grep -av -e " removed on $night " -e " removed on $earlier " "$door/log.txt"; then
    fail "log.txt has lines not dated $night"
fi
grep -aq -e "$night" -e "$earlier" "$door/msga.dat" || fail "Chat Corner's notice is not dated $night"
strays=$(find "$door" \( ! -user "$board" -o ! -group "$board" \) -printf '%u:%g %P\n')
[ -z "$strays" ] || fail $'files the board does not own:\n'"$strays"
shm=$(inside find /dev/shm -mindepth 1)
[ -z "$shm" ] || fail $'the night left in /dev/shm:\n'"$shm"
journal=$(night_journal)
! grep -q '^KSWEEP20: ' <<<"$journal" || fail $'the night warned:\n'"$journal"
check_document true 0

# A main.dat the board's account cannot open fails the night.
chmod 000 "$door/main.dat"
! start_night || fail "the night on an unreadable main.dat succeeded"
[ "$(property Result)" = exit-code ] || fail "Result=$(property Result)"
[ "$(property ExecMainStatus)" = 1 ] || fail "ExecMainStatus=$(property ExecMainStatus)"
journal=$(inside journalctl --no-pager -o cat -p err "_SYSTEMD_INVOCATION_ID=$(property InvocationID)")
grep -q '^KSWEEP20: cannot open main\.dat.*: Permission denied' <<<"$journal" ||
    fail $'the journal does not give the reason at error priority:\n'"$(night_journal)"
check_document false 1

# Mended, the next night succeeds again.
chmod 644 "$door/main.dat"
start_night || fail "the night after the mend failed: $(cat "$work/start.err")"
check_document true 0

# The removal, as dpkg does it: prerm, the files, postrm; $1 the
# policy-rc.d the stop meets (one that allows it, or one that refuses it).
remove_package() {
    inside mount --bind "$1" /usr/sbin/policy-rc.d
    inside sh /srv/control/prerm remove || fail "prerm remove failed"
    inside umount /usr/sbin/policy-rc.d
    inside rm /etc/systemd/system/kestle-sweep@.service /etc/systemd/system/kestle-sweep@.timer
    inside sh /srv/control/postrm remove || fail "postrm remove failed"
    local timers links failed
    timers=$(inside systemctl list-timers --all --no-legend 'kestle-sweep@*')
    [ -z "$timers" ] || fail $'timers left after the removal:\n'"$timers"
    links=$(inside find /etc/systemd/system -name 'kestle-sweep@*')
    [ -z "$links" ] || fail $'links left after the removal:\n'"$links"
    failed=$(inside systemctl list-units --failed --all --no-legend)
    [ -z "$failed" ] || fail $'units failed after the removal:\n'"$failed"
    dangling=$(inside find /etc/systemd/system -xtype l)
    [ -z "$dangling" ] || fail $'dangling links after the removal:\n'"$dangling"
}
# The installation: the files, postinst.
install_package() {
    for unit in "$work"/units/*; do
        inside sh -c 'cat >"/etc/systemd/system/$1"' sh "${unit##*/}" <"$unit"
    done
    inside sh /srv/control/postinst configure 2.0.0 || fail "postinst configure failed"
}
inside test -e /usr/sbin/policy-rc.d || skip "no /usr/sbin/policy-rc.d to lay a policy over"
inside sh -c 'printf "#!/bin/sh\nexit 0\n" >/run/allow-policy && printf "#!/bin/sh\nexit 101\n" >/run/refuse-policy &&
    chmod 755 /run/allow-policy /run/refuse-policy'
# The sanitizer's drop-in is this test's own, not the package's.
inside rm -rf /etc/systemd/system/kestle-sweep@.service.d
remove_package /run/allow-policy
install_package
[ "$(inside systemctl is-enabled "kestle-sweep@$instance.timer")" = enabled ] ||
    fail "the reinstall did not enable the door's timer again"
[ "$(inside systemctl is-active "kestle-sweep@$instance.timer")" = active ] ||
    fail "the reinstall did not start the door's timer again"
# A container's policy refuses the stop: the timer is still unlinked.
remove_package /run/refuse-policy
inside sh /srv/control/postrm purge || fail "postrm purge failed"
install_package
enabled=$(inside find /etc/systemd/system -path '*.wants/kestle-sweep@*')
[ -z "$enabled" ] || fail $'timers enabled after a purge and an install:\n'"$enabled"
