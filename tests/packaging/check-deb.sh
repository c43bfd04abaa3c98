#!/bin/sh
# Usage: check-deb.sh BUILD_DIR VERSION APP_ID PROGRAM ICON_SIZE...
# Builds the Debian package of BUILD_DIR into a scratch directory with cpack and
# checks it: the control fields, dependencies worked out from the Qt
# libraries plus the font the window substitutes, exactly the expected files,
# a desktop entry, icons and metainfo that name one another and the program
# correctly, and no error or warning from lintian.
set -eu
build=$1
version=$2
id=$3
program=$4
shift 4
sizes=$*

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi
set -- "$scratch"/out/*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "FAIL: expected one .deb, got: $*"; exit 1; }
deb=$1
echo "$(basename "$deb"):"
dpkg-deb --field "$deb" Package Version Architecture Section Maintainer Depends

field() {
    dpkg-deb --field "$deb" "$1"
}
[ "$(field Package)" = "$program" ] || fail "Package is not $program"
[ "$(field Version)" = "$version" ] || fail "Version is not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is not this machine's"
[ -n "$(field Section)" ] || fail "no Section"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Names split on ", " and "|", version constraints dropped. Where Debian
# renamed a library, either name: Qt's core library is libqt6core6 on Debian
# 12 and libqt6core6t64 (built for a 64-bit time_t) on Debian 13.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*//; s/[[:space:]]//g')
for library in libqt6core6/libqt6core6t64 libqt6gui6 libqt6widgets6 libc6 fonts-dejavu-core; do
    echo "$depends" | grep -qxE "$(echo "$library" | tr / '|')" || fail "Depends does not name $library"
done

root=$scratch/root
dpkg-deb --extract "$deb" "$root"
expected=$scratch/expected
{
    echo "usr/bin/$program"
    echo "usr/share/applications/$id.desktop"
    echo "usr/share/metainfo/$id.metainfo.xml"
    echo "usr/share/icons/hicolor/scalable/apps/$id.svg"
    echo "usr/share/doc/$program/copyright"
    echo "usr/share/doc/$program/changelog.gz"
    echo "usr/share/man/man1/$program.1.gz"
    for size in $sizes; do
        echo "usr/share/icons/hicolor/${size}x$size/apps/$id.png"
    done
} | sort >"$expected"
(cd "$root" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$scratch/actual"
if ! diff -u "$expected" "$scratch/actual"; then
    fail "the package holds other files than expected (- missing, + unexpected)"
fi

[ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"

desktop=$root/usr/share/applications/$id.desktop
entry() {
    sed -n "s/^$1=//p" "$desktop"
}
exec_name=$(entry Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry runs '$exec_name', which is not in usr/bin"
icon=$(entry Icon)
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the desktop entry's icon '$icon' is not installed"
for size in $sizes; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
    [ -f "$png" ] || continue
    # Width and height are the big-endian words at bytes 16 and 20 of the IHDR.
    set -- $(od -An -tu1 -j16 -N8 "$png")
    width=$(($1 * 16777216 + $2 * 65536 + $3 * 256 + $4))
    height=$(($5 * 16777216 + $6 * 65536 + $7 * 256 + $8))
    [ "$width"x"$height" = "$size"x"$size" ] || fail "${size}x$size icon is ${width}x$height"
done

metainfo=$root/usr/share/metainfo/$id.metainfo.xml
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ -f "$root/usr/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', which is not installed"
binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
[ -x "$root/usr/bin/$binary" ] || fail "the metainfo provides '$binary', which is not in usr/bin"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# The newest changelog entry is this release.
gzip -dc "$root/usr/share/doc/$program/changelog.gz" | head -n 1 | grep -q "^$program ($version) " ||
    fail "the changelog does not start with version $version"
gzip -dc "$root/usr/share/man/man1/$program.1.gz" | grep -q "^\.TH ORVELIN-RATING-CALC 1 " ||
    fail "the manual page is not $program(1)"

# The installed metainfo, desktop entry and icons as AppStream sees them.
if ! sh "$(dirname "$0")/appstream-validate.sh" validate-tree "$root" >"$scratch/appstream.log" 2>&1; then
    cat "$scratch/appstream.log"
    fail "AppStream finds problems in the installed files"
fi

# Tags are on stdout; run as root, lintian also objects to that on stderr.
# The lintian of Debian 13 runs AppStream's check of the installed files
# without the allowance for the missing home page; that check is made above.
# Debian 12's does not run it, and knows no such tag to suppress.
suppress=""
if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
    suppress="--suppress-tags appstream-metadata-validation-failed"
fi
# shellcheck disable=SC2086
if ! lintian --fail-on error,warning $suppress "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err"; then
    cat "$scratch/lintian.log" "$scratch/lintian.err"
    fail "lintian reports errors or warnings"
fi

[ $failed -eq 0 ] && echo "ok: $(wc -l <"$expected") files, depends and cross-references checked"
exit $failed
