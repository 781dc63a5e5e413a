#!/usr/bin/env bash
# Every source file is named in its folder's CMakeLists.txt (the sources
# are listed, not globbed): a file left out would build nothing, or run no
# test, without a word.
set -euo pipefail
source_dir=$1
cd "$source_dir"

missing=0
check() { # folder lists (the CMakeLists.txt that names the folder's files)
    local folder=$1 lists=$2 file name
    for file in "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        name=${file#"$(dirname "$lists")"/}
        if ! grep -qE "(^|[ /{}])${name//./\\.}([ )]|$)" "$lists"; then
            echo "sources_listed_test: $file is not listed in $lists" >&2
            missing=1
        fi
    done
}
for folder in platform common ksweep kslift ksdump benchmarks; do
    check "$folder" "$folder/CMakeLists.txt"
done
check tools/layout tools/CMakeLists.txt
for folder in doubles support e2e; do
    check "tests/$folder" tests/CMakeLists.txt
done
# A unit-test folder's files are listed by their own names.
for folder in platform common ksweep kslift ksdump; do
    for file in tests/"$folder"/*.cpp; do
        [ -e "$file" ] || continue
        name=$(basename "$file")
        if ! sed -n "/^set(${folder}_test_sources/,/^)/p" tests/CMakeLists.txt | grep -qx "  $name"; then
            echo "sources_listed_test: $file is not listed in ${folder}_test_sources" >&2
            missing=1
        fi
    done
done
exit "$missing"
