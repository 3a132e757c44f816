#!/usr/bin/env bash
# The Debian package as a packager and a new user meet it:
#   - scripts/package.sh builds it (the release tree, dpkg-buildflags' hardening);
#   - lintian finds no error and no warning;
#   - its control fields: Depends names each package once, and names what the programs
#     need at run time (the engine's helper process, the icon plugins, xdg-open);
#   - every desktop entry validates, the AppStream metadata validates, every program has
#     its man page, compressed;
#   - unpacked into a scratch root, its maintainer scripts run as dpkg runs them for an
#     installation there (DPKG_ROOT): a scratch user with an empty home then finds the
#     filter registered for the machine, loadable, and the system document as the
#     settings; running the set-up again changes nothing; removing the package takes the
#     registration away and keeps the settings, purging takes everything it made;
#   - the browsers: Chromium's force-install policy and Firefox ESR's name the package's
#     CRX and XPI, the host manifests name palisar-native-host, a policies.json of the
#     machine's own is left alone, and the removal takes the browsers' files away.
#   package-check.sh SOURCE_DIR
set -euo pipefail
source_dir=$(readlink -f "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/palisar-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$source_dir/scripts/package.sh" 2> "$scratch/package.err" | tail -n 1) ||
    { cat "$scratch/package.err" >&2; fail "the package was not built"; }
[ -f "$deb" ] || fail "scripts/package.sh named no package: $deb"

# --- lintian -----------------------------------------------------------------------------
lintian --fail-on error,warning --no-tag-display-limit "$deb" > "$scratch/lintian.txt" 2>&1 ||
    { cat "$scratch/lintian.txt" >&2; fail "lintian found errors or warnings"; }

# --- control fields ------------------------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort)
duplicates=$(echo "$names" | uniq -d)
[ -z "$duplicates" ] || fail "Depends names twice: $duplicates ($depends)"
for needed in libqt6webenginecore6-bin libqt6svg6 xdg-utils; do
    echo "$names" | grep -qx "$needed" || fail "Depends lacks $needed: $depends"
done

# --- the files -------------------------------------------------------------------------------
root="$scratch/root"
control="$scratch/control"
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$control"
for entry in "$root"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "$(basename "$entry") does not validate"
done
metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[ "${#metainfo[@]}" -eq 2 ] || fail "AppStream metadata for Quillet and the browser expected"
appstreamcli validate --no-net "${metainfo[@]}" > "$scratch/appstream.txt" 2>&1 ||
    { cat "$scratch/appstream.txt" >&2; fail "the AppStream metadata does not validate"; }
for program in "$root"/usr/bin/* "$root"/usr/sbin/*; do
    name=$(basename "$program")
    section=1
    case "$program" in */sbin/*) section=8 ;; esac
    page="$root/usr/share/man/man$section/$name.$section.gz"
    [ -f "$page" ] || fail "$name has no man page"
    gzip -t "$page" || fail "the man page of $name is not compressed whole"
    man -l "$page" 2>&1 | grep -q "^NAME" || fail "the man page of $name does not format"
done
grep -qx /etc/palisar/Palisar.xml "$control/conffiles" || fail "the system document is no conffile"
library=$(find "$root/usr/lib" -path '*/palisar/libpalisar.so')
[ -n "$library" ] || fail "the filter is not in its private folder"

# --- installed into the scratch root, as dpkg --root would ---------------------------------
store="$root/etc/xdg/palisar/registry"
# Firefox ESR is installed there (its folders), with no policies of the machine's own.
mkdir -p "$root/usr/lib/firefox-esr/distribution" "$root/etc/firefox-esr"
DPKG_ROOT="$root" sh "$control/postinst" configure > "$scratch/postinst.log" 2>&1 ||
    { cat "$scratch/postinst.log" >&2; fail "postinst configure failed"; }

# The browsers install the extension: the policies name what the package holds.
policy="$root/etc/chromium/policies/managed/palisar.json"
[ -f "$policy" ] || fail "no Chromium policy"
id=$(sed -n 's/.*"\([a-p]\{32\}\);file:\/\/\([^"]*\)".*/\1/p' "$policy")
update=$(sed -n 's/.*"[a-p]\{32\};file:\/\/\([^"]*\)".*/\1/p' "$policy")
[ -n "$id" ] && [ -f "$root$update" ] || fail "the Chromium policy names no update manifest of the package: $(cat "$policy")"
grep -q "appid='$id'" "$root$update" || fail "the update manifest is for another extension"
crx=$(sed -n "s/.*codebase='file:\/\/\([^']*\)'.*/\1/p" "$root$update")
[ -f "$root$crx" ] || fail "the update manifest names no CRX of the package ($crx)"
[ "$(head -c 4 "$root$crx")" = Cr24 ] || fail "$crx is no CRX"
for manifest in "$root/etc/chromium/native-messaging-hosts/com.korvane.palisar.json" \
                "$root/usr/lib/mozilla/native-messaging-hosts/com.korvane.palisar.json"; do
    [ -f "$manifest" ] || fail "no native host manifest $manifest"
    host=$(sed -n 's/.*"path": "\([^"]*\)".*/\1/p' "$manifest")
    [ -x "$root$host" ] || fail "$manifest names no program of the package ($host)"
done
grep -q "chrome-extension://$id/" "$root/etc/chromium/native-messaging-hosts/com.korvane.palisar.json" ||
    fail "the Chromium host manifest is for another extension"
[ -f "$root/usr/lib/firefox-esr/distribution/policies.json" ] || fail "no Firefox ESR policy"
xpi=$(sed -n 's/.*"install_url": "file:\/\/\([^"]*\)".*/\1/p' "$root/usr/lib/firefox-esr/distribution/policies.json")
[ -f "$root$xpi" ] || fail "the Firefox policy names no XPI of the package ($xpi)"
grep -q 'xpinstall.signatures.required", false' "$root/etc/firefox-esr/palisar.js" ||
    fail "Firefox ESR is not let install the unsigned extension"
# A policies.json of the machine's own is left alone.
mv "$root/usr/lib/firefox-esr/distribution/policies.json" "$scratch/ours.json"
echo '{"policies": {"DisableTelemetry": true}}' > "$root/usr/lib/firefox-esr/distribution/policies.json"
DPKG_ROOT="$root" "$root/usr/libexec/palisar/palisar-setup-browsers" 2> "$scratch/browsers.err"
grep -q DisableTelemetry "$root/usr/lib/firefox-esr/distribution/policies.json" ||
    fail "the machine's own Firefox policies were replaced"
grep -q ExtensionSettings "$scratch/browsers.err" || fail "the entry to add was not named"
mv "$scratch/ours.json" "$root/usr/lib/firefox-esr/distribution/policies.json"
for hive in HKEY_CLASSES_ROOT HKEY_LOCAL_MACHINE; do
    [ "$(stat -c %a "$store/$hive.reg")" = 644 ] || fail "$hive.reg cannot be read by every user"
done
[ "$(stat -c %a "$store")" = 755 ] || fail "the machine-wide store cannot be entered by every user"
before=$(cat "$store"/*.reg)
DPKG_ROOT="$root" sh "$control/postinst" configure > /dev/null 2>&1 || fail "postinst again failed"
[ "$(cat "$store"/*.reg)" = "$before" ] || fail "running the set-up again changed the store"

# A new user: an empty home, the machine's configuration folder of the scratch root.
as_new_user() {
    env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_CONFIG_DIRS="$root/etc/xdg" "$@"
}
mkdir -p "$scratch/home"
as_new_user "$root/usr/bin/palisar-browser" --list-helpers > "$scratch/helpers.txt" ||
    { cat "$scratch/helpers.txt" >&2; fail "the new user's browser loads no filter"; }
grep -qF "$(readlink -f "$library") (loads)" "$scratch/helpers.txt" ||
    fail "the new user's browser does not load the installed filter: $(cat "$scratch/helpers.txt")"
as_new_user "$root/usr/bin/palisar-configcheck" > "$scratch/check.txt" ||
    { cat "$scratch/check.txt" >&2; fail "the new user has no valid settings document"; }
grep -qF "\"$root/etc/palisar/Palisar.xml\" (the machine's) is valid" "$scratch/check.txt" ||
    fail "the new user's settings are not the system document: $(cat "$scratch/check.txt")"
[ -z "$(ls -A "$scratch/home")" ] || fail "reading the machine's set-up wrote into the user's home"

# The administrator locks the machine's document: a user's own location gives way to it.
as_admin() { XDG_CONFIG_DIRS="$root/etc/xdg" "$@"; }
as_admin "$root/usr/sbin/palisar-setup-machine" --lock > /dev/null ||
    fail "palisar-setup-machine --lock failed"
own="$scratch/own.xml"
cp "$root/etc/palisar/Palisar.xml" "$own"
mkdir -p "$scratch/home/.config/palisar/registry"
printf 'Palisar Registry Version 1\n[HKEY_CURRENT_USER\\Software\\Korvane\\Palisar\\2.0]\n"config"="%s"\n' \
    "$own" > "$scratch/home/.config/palisar/registry/HKEY_CURRENT_USER.reg"
as_new_user "$root/usr/bin/palisar-configcheck" | grep -qF "\"$root/etc/palisar/Palisar.xml\" (the machine's, locked" ||
    fail "the lock did not give every user the machine's document"
as_admin "$root/usr/sbin/palisar-setup-machine" --unlock > /dev/null
as_new_user "$root/usr/bin/palisar-configcheck" | grep -qF "\"$own\" is valid" ||
    fail "after --unlock the user's own document is not used"
rm -rf "$scratch/home/.config"

# --- removed, then purged --------------------------------------------------------------------
DPKG_ROOT="$root" sh "$control/prerm" remove > /dev/null 2>&1 || fail "prerm remove failed"
for file in etc/chromium/policies/managed/palisar.json \
            etc/chromium/native-messaging-hosts/com.korvane.palisar.json \
            etc/firefox-esr/palisar.js usr/lib/firefox-esr/distribution/policies.json; do
    [ ! -e "$root/$file" ] || fail "the removal left /$file"
done
if as_new_user "$root/usr/bin/palisar-browser" --list-helpers > "$scratch/helpers.txt"; then
    fail "the filter is still registered after the removal: $(cat "$scratch/helpers.txt")"
fi
as_new_user "$root/usr/bin/palisar-configcheck" > /dev/null ||
    fail "the machine's settings did not stay until the purge"
DPKG_ROOT="$root" sh "$control/postrm" remove > /dev/null 2>&1 || fail "postrm remove failed"
DPKG_ROOT="$root" sh "$control/postrm" purge > /dev/null 2>&1 || fail "postrm purge failed"
[ ! -e "$root/etc/xdg/palisar" ] || fail "the purge left $(find "$root/etc/xdg/palisar")"
echo "package: all checks passed ($(basename "$deb"))"
