#!/usr/bin/env bash
# Every monitor check the documents print (the sysops' README, the
# project's README and KSWEEP20(1) as man shows it), taken from them as
# printed and run with the jq at hand (Debian 12's is 1.6), against seven
# documents of the built KSWEEP20: it passes for a good night and fails for
# a night that warned, one that failed, one killed (an empty document), one
# cut short, one missing and one older than 25 hours.
# Exits 77 (skipped) where jq or mandoc is not installed.
set -euo pipefail
source=$1
build=$2
make_door=$3
skip() { echo "monitor_check_test: skipped: $*"; exit 77; }
fail() { echo "monitor_check_test: $*"; exit 1; }
command -v jq >/dev/null || skip "jq is not installed"
command -v mandoc >/dev/null || skip "mandoc is not installed"
echo "with $(jq --version)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The checks: each line that starts (after its indent) a jq -e or jq -se
# command, joined with the lines it continues on.
extract() {
    sed -e 's/^[[:space:]]*//' | awk '
        joining { line = line " " $0 }
        !joining && /^jq -s?e / { line = $0; joining = 1 }
        joining && !/\\$/ { gsub(/\\ +/, "", line); print line; joining = 0 }
        joining { sub(/\\$/, "", line) }'
}
checks=$work/checks
{
    extract <"$source/packaging/README"
    extract <"$source/README.md"
    mandoc -T ascii "$build/man/KSWEEP20.1" | col -b | extract
} >"$checks"
[ "$(wc -l <"$checks")" -ge 4 ] || fail $'the documents give too few checks:\n'"$(cat "$checks")"

# The seven documents.
night() { # $1 the door, $2 the document
    (cd "$1" && KESTLE_CLOCK='@1996-03-05 04:30' "$build/ksweep/KSWEEP20" --report --json >"$2" 2>/dev/null) || true
}
docs=$work/docs
mkdir "$docs" "$work/door" "$work/empty" "$work/failed"
"$make_door" sample "$work/door" >/dev/null
night "$work/door" "$docs/good.json"
night "$work/empty" "$docs/warning.json"
"$make_door" sample "$work/failed" >/dev/null
rm "$work/failed/main.dat"
mkdir "$work/failed/main.dat"
night "$work/failed" "$docs/failed.json"
: >"$docs/killed.json"
head -c 300 "$docs/good.json" >"$docs/cut.json"
old=$(date -u -d '-26 hours' +%Y-%m-%dT%H:%M:%SZ)
sed "s/\"endedAt\": \"[^\"]*\"/\"endedAt\": \"$old\"/" "$docs/good.json" >"$docs/old.json"
grep -q "\"endedAt\": \"$old\"" "$docs/old.json" || fail "the old document was not made"
grep -q '"ok": true' "$docs/good.json" || fail "the good night was not ok: $(head -c 500 "$docs/good.json")"
grep -q '"status": 0' "$docs/warning.json" || fail "the warning night did not end with 0"
grep -q '"status": 1' "$docs/failed.json" || fail "the failed night did not end with 1"

while read -r check; do
    for kind in good warning failed killed cut missing old; do
        document=$docs/$kind.json
        # The document's path in place of the one the check names.
        command=$(sed -E "s#[^ ']+\\.json#$document#" <<<"$check")
        status=0
        sh -c "$command" >/dev/null 2>&1 || status=$?
        if [ "$kind" = good ]; then
            [ "$status" -eq 0 ] || fail "$check: fails the good night (status $status)"
        else
            [ "$status" -ne 0 ] || fail "$check: passes the $kind document"
        fi
    done
done <"$checks"
echo "$(wc -l <"$checks") checks, right for all seven documents"
