#!/usr/bin/env bash
# CPack builds the .deb once; its control fields and its file list are what
# a sysop's dpkg will see.
set -euo pipefail
build=$1
version=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$out" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >cpack.log 2>&1) || {
    cat "$out/cpack.log"
    exit 1
}
deb=$(ls "$out"/*.deb)
[ "$(basename "$deb")" = "kestle-tools_${version}_$(dpkg --print-architecture).deb" ] || {
    echo "unexpected package name: $deb"
    exit 1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kestle-tools ]
[ "$(field Version)" = "$version" ]
[ -n "$(field Maintainer)" ]
field Description | grep -q 'Kestle V2.0'
field Depends | grep -q 'libc6' || { echo "Depends: $(field Depends)"; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/KSWEEP20 ./usr/bin/KSLIFT20 ./usr/bin/ksdump \
    ./usr/share/man/man1/KSWEEP20.1.gz ./usr/share/man/man1/KSLIFT20.1.gz ./usr/share/man/man1/ksdump.1.gz; do
    grep -qx -- "$path" <<<"$files" || {
        echo "missing from the package: $path"
        echo "$files"
        exit 1
    }
done

# The packaged program runs.
dpkg-deb -x "$deb" "$out/root"
"$out/root/usr/bin/ksdump" --version | grep -qx "ksdump (Kestle door tools) $version"

# The pages as gzip -9n leaves them (no name, no time stamp, maximum
# compression), with the project and version in their footer.
for page in KSLIFT20 KSWEEP20 ksdump; do
    compressed=$out/root/usr/share/man/man1/$page.1.gz
    header=$(od -An -tx1 -N10 "$compressed" | tr -d ' \n')
    [ "$header" = 1f8b08000000000002${header:18:2} ] || { echo "$page.1.gz: gzip header $header"; exit 1; }
    zcat "$compressed" | grep -qx "\.Os kestle-tools $version" || { echo "$page.1: no .Os line"; exit 1; }
done
