#!/usr/bin/env bash
# The package's two ways of running the night, for a door directory that
# another account owns:
# - the timer and service: systemd-analyze verify accepts both, and the
#   service's commands, carried out as the unit writes them (its
#   Environment, WorkingDirectory, ExecStart and ExecStopPost, with %f, %S
#   and %i replaced), run a night as root and leave its document;
# - the cron example's command, as cron's sh runs it for root: a night
#   where systemd does not run, with the same document as the service's,
#   and nothing where it does.
# Each night runs on the shifted clock, and what it creates is the board's.
# Exits 77 (skipped) where there is neither systemd-analyze nor root.
set -euo pipefail
build=$1
make_door=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "nightly_run_test: $*"; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >cpack.log 2>&1) || {
    cat "$work/cpack.log"
    exit 1
}
# The board's account runs the packaged KSWEEP20 from here in the cron case.
chmod 755 "$work"
root=$work/root
dpkg-deb -x "$work"/deb/*.deb "$root"
service=$(find "$root" -path '*/systemd/system/kestle-sweep@.service')
timer=$(find "$root" -path '*/systemd/system/kestle-sweep@.timer')
cron=$root/usr/share/doc/kestle-tools/examples/kestle-sweep.cron
[ -f "$service" ] && [ -f "$timer" ] || fail "the package holds no kestle-sweep@ units"

board=65534
# Neither systemd nor cron passes an environment on, but a sanitized
# build's programs need their options.
passed=(PATH=/usr/bin:/bin)
for name in ASAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || passed+=("$name=${!name}")
done

# A sample door of the board's, dated for tonight on the shifted clock,
# without the files a night creates.
new_door() {
    mkdir "$1"
    "$make_door" sample --night "$(env -i date -d '-28 years' +%F)" "$1" >/dev/null
    rm -f "$1/main2.dat" "$1/maint.dat" "$1/log.txt"
    chown -R "$board:$board" "$1"
}

# The night that just ran in door $1 ran on the shifted clock (the host's
# local time, as neither systemd nor cron sets TZ): every area freed is
# logged with that night's date in 1994 to 1999, and main2.dat gives it to
# the areas it dated. Everything is the board's.
check_night() {
    local door=$1 night
    night=$(env -i date -d '-28 years' +%m/%d/%y)
    case ${night:6:2} in 94 | 95 | 96 | 97 | 98 | 99) ;; *) fail "the shift lands on $night" ;; esac
    [ -s "$door/log.txt" ] || fail "the night freed nothing"
    # Just after midnight the night may have had yesterday's date.
    local earlier
    earlier=$(env -i date -d '-28 years -1 hour' +%m/%d/%y)
    if grep -v -e " removed on $night " -e " removed on $earlier " "$door/log.txt"; then
        fail "log.txt has lines not dated $night"
    fi
    grep -aq -e "${night//\//}" -e "${earlier//\//}" "$door/main2.dat" || fail "main2.dat is not dated $night"
    local strays
    strays=$(find "$door" \( ! -user "$board" -o ! -group "$board" \) -printf '%u:%g %P\n')
    [ -z "$strays" ] || fail $'files the board does not own:\n'"$strays"
}

door=$work/door
new_door "$door"
if command -v systemd-escape >/dev/null; then
    instance=$(systemd-escape --path "$door")
    [ "$(systemd-escape --unescape --path "$instance")" = "$door" ] || fail "$door does not come back from $instance"
else
    instance=${door#/}
    instance=${instance//\//-}
fi
checked=

if command -v systemd-analyze >/dev/null; then
    # The units under the instance's name, as systemctl enable would load
    # them. verify wants ExecStart's program to exist; until the package is
    # installed, that is the packaged one in the extracted tree, so only this
    # copy names it there. Documentation= is looked up with man, among the
    # packaged pages.
    mkdir "$work/units"
    sed "/^ExecStart=/s| /usr/bin/KSWEEP20 | $root/usr/bin/KSWEEP20 |" "$service" \
        >"$work/units/kestle-sweep@$instance.service"
    cp "$timer" "$work/units/kestle-sweep@$instance.timer"
    grep -q "^ExecStart=.* $root/usr/bin/KSWEEP20 " "$work/units/kestle-sweep@$instance.service" ||
        fail "the service does not start /usr/bin/KSWEEP20"
    man=yes
    command -v man >/dev/null || man=no
    status=0
    verified=$(cd "$work/units" && MANPATH=$root/usr/share/man systemd-analyze verify --man=$man \
        "kestle-sweep@$instance.service" "kestle-sweep@$instance.timer" 2>&1) || status=$?
    [ "$status" -eq 0 ] && [ -z "$verified" ] || fail "systemd-analyze verify (status $status): $verified"
    checked=verified
else
    echo "systemd-analyze is not installed; the units were not verified"
fi

if [ "$(id -u)" -eq 0 ]; then
    # The service's lines, %f its directory, %S the state directories' root
    # and %i the instance. The unit sets each assignment without quotes, and
    # quotes its commands' arguments as a shell does, which is all this
    # reads.
    state=$work/state
    mkdir "$state" "$state/kestle-sweep"
    unit=$(sed -e "s|%f|$door|g" -e "s|%S|$state|g" -e "s|%i|$instance|g" "$service")
    ! grep -E '^(Environment|WorkingDirectory)=.*["'\'']' <<<"$unit" || fail "quoted values in the service"
    environment=()
    while read -r line; do
        read -ra assignments <<<"${line#Environment=}"
        environment+=("${assignments[@]}")
    done < <(grep '^Environment=' <<<"$unit")
    directory=$(grep '^WorkingDirectory=' <<<"$unit" | cut -d= -f2-)
    [ "$directory" = "$door" ] || fail "WorkingDirectory is $directory"
    # The packaged KSWEEP20 in place of the installed one.
    eval "start=($(grep '^ExecStart=' <<<"$unit" | cut -d= -f2- | sed "s| /usr/bin/KSWEEP20 | $root/usr/bin/KSWEEP20 |"))"
    eval "stop_post=($(grep '^ExecStopPost=' <<<"$unit" | cut -d= -f2-))"
    status=0
    (cd "$directory" && env -i "${passed[@]}" "${environment[@]}" "${start[@]}") \
        >"$work/service.out" 2>"$work/service.err" || status=$?
    [ "$status" -eq 0 ] || fail "the service's night ended with status $status: $(cat "$work/service.err")"
    [ ! -s "$work/service.err" ] || fail "the service's night warned: $(cat "$work/service.err")"
    [ ! -s "$work/service.out" ] || fail "the service's night wrote outside its document: $(cat "$work/service.out")"
    (cd "$directory" && env -i "${passed[@]}" "${stop_post[@]}") || fail "ExecStopPost ended with status $?"
    document=$state/kestle-sweep/$instance.json
    [ "$(ls "$state/kestle-sweep")" = "$instance.json" ] || fail "the state directory holds: $(ls "$state/kestle-sweep")"
    python3 -c 'import json, sys; sys.exit(0 if json.load(open(sys.argv[1])).get("ok") is True else 1)' "$document" ||
        fail "the document does not say ok: $(cat "$document")"
    check_night "$door"

    # The cron line's command, as cron's sh runs it for root (its user
    # field), with this door, the packaged KSWEEP20 and a state folder of
    # the test's in place of the example's: the night leaves the same
    # document as the service's, prints nothing for cron to mail on a good
    # night, and leaves no file that grows.
    line=$(grep -v -e '^#' -e '^$' "$cron")
    [ "$(wc -l <<<"$line")" -eq 1 ] || fail "the cron example is not one line"
    [ "$(awk '{print $6}' <<<"$line")" = root ] || fail "the cron line does not run as root: $line"
    command=$(sed -E 's/^([^ ]+ +){6}//' <<<"$line")
    grep -q '^test -d /run/systemd/system || ' <<<"$command" || fail "the cron line runs where systemd does: $line"
    cron_door=$work/cron-door
    new_door "$cron_door"
    cron_state=$work/cron-state
    command=${command//"/srv/bbs/kestle"/"$cron_door"}
    command=${command//"/usr/bin/KSWEEP20"/"$root/usr/bin/KSWEEP20"}
    command=${command//"/var/lib/kestle-sweep"/"$cron_state"}
    mailed=$(env -i "${passed[@]}" SHELL=/bin/sh sh -c "$command" 2>&1) || fail "the cron line ended with status $?"
    if [ -d /run/systemd/system ]; then
        [ ! -e "$cron_state" ] || fail "the cron line ran a night where systemd runs"
    else
        [ -z "$mailed" ] || fail "cron would mail this for a good night: $mailed"
        [ "$(ls "$cron_state")" = srv-bbs-kestle.json ] || fail "the cron state folder holds: $(ls "$cron_state")"
        python3 -c 'import json, sys; sys.exit(0 if json.load(open(sys.argv[1])).get("ok") is True else 1)' \
            "$cron_state/srv-bbs-kestle.json" || fail "the cron night's document does not say ok"
        check_night "$cron_door"
        # A door that is not there: cron mails why, and the document left
        # is the last night's, which a monitor finds old.
        mailed=$(env -i "${passed[@]}" SHELL=/bin/sh sh -c "${command//"$cron_door"/"$work/no-door"}" 2>&1) &&
            fail "the cron line in a missing directory ended with status 0"
        [ -n "$mailed" ] || fail "the cron line in a missing directory printed nothing for cron to mail"
        [ "$(ls "$cron_state")" = srv-bbs-kestle.json ] || fail "the cron state folder holds: $(ls "$cron_state")"
    fi
    checked="$checked ran"
else
    echo "not root; the nights were not run"
fi

[ -n "$checked" ] || { echo "needs systemd-analyze or root"; exit 77; }
