#!/usr/bin/env bash
# The main job end to end on the programs of this build: every step runs,
# the dry run changes nothing, and the night frees exactly the three areas
# the dry run named, one by the age rule and two by inactivity.
set -euo pipefail
repo=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

KESTLE_BUILD=$build bash "$repo/scripts/demo" "$work/door" >"$work/out" 2>&1 || {
    cat "$work/out"
    exit 1
}
fail() { echo "demo_test: $1"; cat "$work/out"; exit 1; }
grep -q '^        Finished\.$' "$work/out" || fail "the upgrade did not finish"
grep -q '^(every file of the door is as it was)$' "$work/out" || fail "the dry run changed the door"
[ "$(grep -cE '  freed: (idle|age)$' "$work/out")" -eq 3 ] || fail "the dry run did not name three freed areas"
for name in 'The Lounge' 'Retro Games' 'Poetry Nook'; do
    [ "$(grep -c "^Removing $name\.\.\.  \$" "$work/out")" -eq 2 ] || fail "$name not freed by the dry run and the night"
done
expected=$'The Lounge  removed on 03/05/96  Maximum Days Exceeded!\nRetro Games  removed on 03/05/96 due to inactivity.\nPoetry Nook  removed on 03/05/96 due to inactivity.'
# The door's files are upper case, as a DOS machine left them; so is the log.
[ "$(tr -d '\r' <"$work/door/LOG.TXT")" = "$expected" ] || fail "LOG.TXT: $(cat "$work/door/LOG.TXT")"
grep -q 'The door is kept in ' "$work/out" || fail "the door's directory is not named"
