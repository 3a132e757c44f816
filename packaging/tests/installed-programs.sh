#!/usr/bin/env bash
# Installs the build into a scratch root (DESTDIR) and runs the installed programs from
# there, as a user with a fresh home would, on the X display this runs under (xvfb-run):
#   - every program answers --version, and quillet and tandrel --help;
#   - the installed Quillet finds its tips (the start-up tip opens) and its help
#     (Help > Contents hands the installed index to the user's opener);
#   - the installed browser loads the installed filter (registered by palisar-setup-user
#     with palisar-regsvr; without a settings document the filter says so and closes the window),
#     and with the prepared default document it shows pages.
#   installed-programs.sh BUILD_DIR
set -euo pipefail
build=$(readlink -f "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/palisar-install-XXXXXX")
pids=()
cleanup() {
    # The programs write into the scratch folder (their runtime folder among them) until
    # they have ended, so they are waited for before it goes.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr > "$scratch/install.log"
bin="$root/usr/bin"
data="$root/usr/share/palisar"

# A user of our own: registry store, runtime folder, data folder, and an opener that only
# writes down what it was asked to open.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_CONFIG_DIRS="$scratch/machine"
export XDG_DATA_HOME="$scratch/home/.local/share" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$scratch/opener"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$scratch/opener/xdg-open" <<OPENER
#!/bin/sh
echo "\$@" >> "$scratch/opened"
OPENER
chmod +x "$scratch/opener/xdg-open"
export PATH="$scratch/opener:$PATH"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export QT_QPA_PLATFORM=xcb

# --- the programs and their options ------------------------------------------------------
for program in bin/palisar-browser bin/quillet bin/tandrel bin/palisar-regsvr \
    bin/palisar-configcheck bin/palisar-setup-user sbin/palisar-setup-machine; do
    [ -x "$root/usr/$program" ] || fail "$program is not installed"
    out=$("$root/usr/$program" --version) || fail "$program --version failed"
    [ "$out" = "${program#*/} (Palisar) 2.0" ] || fail "$program --version said: $out"
done
for program in quillet tandrel; do
    "$bin/$program" --help | grep -q "^Usage: $program" || fail "$program --help"
done
library=$(find "$root/usr/lib" -path '*/palisar/libpalisar.so' | head -n 1)
[ -n "$library" ] || fail "libpalisar.so is not installed in its private folder"
for entry in quillet tandrel palisar-browser; do
    desktop-file-validate "$root/usr/share/applications/$entry.desktop" ||
        fail "$entry.desktop does not validate"
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$entry.svg" ] || fail "no icon for $entry"
done

# A window counts once it is mapped (viewable): Qt names a window when it creates it, a
# while before it shows it, and a window that is not shown yet cannot take the focus (the
# X server refuses the focus with BadMatch). NAME is matched whole; the names used here
# hold no regular expression characters.
window_named() {  # name: the id of such a shown window, or nothing
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
shown_windows_of() {  # class (instance name): the ids of its shown windows, one a line
    xdotool search --onlyvisible --classname "^$1\$" 2>/dev/null | sort
}
wait_for_window() {  # name, seconds
    local i id
    for ((i = 0; i < $2 * 10; i++)); do
        id=$(window_named "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_for_another_window() {  # class, the ids it showed before, seconds
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        [ -n "$(comm -13 <(echo "$2") <(shown_windows_of "$1"))" ] && return 0
        sleep 0.1
    done
    return 1
}
wait_until_gone() {  # name, seconds
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [ -z "$(window_named "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

# --- Quillet finds its tips and its help in the data folder -------------------------------
[ ! -e "$bin/Tips.tip" ] && [ -f "$data/Tips.tip" ] && [ -f "$data/help/index.html" ] ||
    fail "the tips and the help are not (only) in the data folder"
"$bin/quillet" > "$scratch/quillet.log" 2>&1 &
pids+=($!)
tip=$(wait_for_window "Tip of the Day" 60) || fail "the installed Quillet showed no tip"
xdotool windowfocus --sync "$tip" key Escape
wait_until_gone "Tip of the Day" 30 || fail "Esc did not close the tip"
frame=$(wait_for_window "Untitled - Palisar config" 30) || fail "no Quillet frame"
before=$(shown_windows_of quillet)
xdotool windowfocus --sync "$frame" key alt+h
# The Help menu is a popup window of its own; Return takes its first item (Contents) once
# it is shown.
wait_for_another_window quillet "$before" 30 || fail "Alt+H opened no Help menu"
xdotool key Return
for ((i = 0; i < 300; i++)); do [ -s "$scratch/opened" ] && break; sleep 0.1; done
[ -s "$scratch/opened" ] || fail "Help > Contents opened nothing"
grep -qxF "file://$data/help/index.html" "$scratch/opened" ||
    fail "Help > Contents opened $(cat "$scratch/opened"), not the installed index"
kill "${pids[-1]}"

# --- the installed browser loads the installed filter -------------------------------------
"$bin/palisar-regsvr" "$(readlink -f "$library")" > /dev/null
grep -qF "$root/usr/lib" "$XDG_CONFIG_HOME/palisar/registry/"*.reg ||
    fail "the registry does not name the installed library"
page="$scratch/page.html"
echo '<html><head><title>Installed page</title></head><body>hello</body></html>' > "$page"
# No settings document yet: the filter in the browser says so, with its own caption.
"$bin/palisar-browser" "file://$page" > "$scratch/browser1.log" 2>&1 &
pids+=($!)
wait_for_window "Errro" 60 > /dev/null || fail "the installed browser did not load the filter"
kill "${pids[-1]}"
# The one command of the README: register and prepare the default document.
"$bin/palisar-setup-user" > "$scratch/setup.log" || fail "palisar-setup-user failed"
"$bin/palisar-configcheck" > /dev/null || fail "no valid settings document after the setup"
"$bin/palisar-browser" "file://$page" > "$scratch/browser2.log" 2>&1 &
pids+=($!)
wait_for_window "Installed page - Palisar Browser" 60 > /dev/null || fail "the browser shows no page with the filter set up"
[ -z "$(window_named "Errro")" ] || fail "the filter found no settings after the setup"
echo "installed programs: all checks passed"
