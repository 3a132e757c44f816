#!/usr/bin/env bash
# Builds the Debian package: the release tree (build-release/, configured for /usr with the
# hardening flags of dpkg-buildflags) builds what the package installs, then CPack makes
# build-release/palisar_<version>_<arch>.deb, whose path is the last line printed.
#   scripts/package.sh
# The package's Maintainer is PALISAR_PACKAGE_MAINTAINER ("Name <address>"); it defaults
# to DEBFULLNAME and DEBEMAIL when those are set, else to the maker's feedback address.
# PALISAR_JOBS limits the parallel jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$top/build-release"
options=()
if [ -n "${PALISAR_PACKAGE_MAINTAINER:-}" ]; then
    options+=(-DPALISAR_PACKAGE_MAINTAINER="$PALISAR_PACKAGE_MAINTAINER")
elif [ -n "${DEBEMAIL:-}" ]; then
    options+=(-DPALISAR_PACKAGE_MAINTAINER="${DEBFULLNAME:-$DEBEMAIL} <$DEBEMAIL>")
fi
"$top/scripts/build.sh" release "${options[@]}" > "$top/build-release/package-build.log" 2>&1 || {
    tail -n 40 "$top/build-release/package-build.log" >&2
    echo "package: the release build failed (build-release/package-build.log)" >&2
    exit 1
}
cd "$top/build-release"
exec 9> .build.lock
flock 9
rm -f palisar_*.deb
cpack -G DEB > package-cpack.log 2>&1 || {
    cat package-cpack.log >&2
    exit 1
}
deb=$(ls "$top"/build-release/palisar_*.deb)
maintainer=$(dpkg-deb -f "$deb" Maintainer)
case "$maintainer" in
    *.example\>|*.invalid\>|*.test\>|*localhost\>)
        echo "package: the Maintainer is $maintainer, an address that reaches nobody; set" \
             "PALISAR_PACKAGE_MAINTAINER (or DEBEMAIL) before the package goes to users" >&2 ;;
esac
echo "$deb"
