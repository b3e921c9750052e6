#!/usr/bin/env bash
# The Debian package of a build, checked as a user would meet it:
#   test-package.sh BUILD_DIR
# makes the .deb with CPack into a temporary folder (not the build's own
# package), checks that it holds the programs, the desktop entry, the icon
# and the manual with its pictures, that it depends on the package of every
# library the programs link and on what is loaded at run time, then
# unpacks it into a temporary root and runs the desktop entry's command
# there, offscreen, for a new user (an empty home): the program must make
# the working folder and the database and stop at the first-administrator
# dialog (VELINKA_SMOKE), and its help menu must find the installed manual.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not make the package" >&2
    exit 1
fi
debs=("$work"/out/velinka_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/cpack.log" >&2; echo "FAIL: no velinka_*.deb made" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) kB"

# Its files.
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' > "$work/files"
for f in /usr/bin/velinka /usr/bin/velinka-demo /usr/bin/velinka-start \
         /usr/share/applications/velinka.desktop \
         /usr/share/icons/hicolor/scalable/apps/velinka.svg \
         /usr/share/velinka/clinic_book/index.html \
         /usr/share/velinka/clinic_book/manual.css; do
    grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
pictures=$(grep -c '^/usr/share/velinka/clinic_book/images/.*\.png$' "$work/files" || true)
[ "$pictures" -ge 10 ] || fail "the manual in the package has $pictures pictures"
echo "manual: $(grep -c '^/usr/share/velinka/clinic_book/.*\.html$' "$work/files") pages, $pictures pictures"

# Its dependencies: what is loaded at run time, and the package of every
# library the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Whether Depends names the package (its version, if any, aside).
# (grep reads to the end, so that no writer of the pipe dies of SIGPIPE.)
has_dependency() { tr ',|' '\n\n' <<< "$depends" | sed 's/^ *//; s/ .*//' | grep -xF "$1" > /dev/null; }
for p in libqt6sql6-sqlite fonts-thai-tlwg; do
    has_dependency "$p" || fail "Depends lacks $p"
done
grep -q xdg-utils <<< "$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks xdg-utils"

mkdir -p "$work/root"
dpkg-deb -x "$deb" "$work/root"
for program in velinka velinka-demo; do
    for soname in $(readelf -d "$work/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # awk reads to the end: leaving early would end ldconfig with SIGPIPE,
        # which pipefail turns into a failure of the whole line.
        path=$(ldconfig -p | awk -v s="$soname" '$1 == s && !found { print $NF; found = 1 }')
        [ -n "$path" ] || { fail "$program links $soname, which this machine does not have"; continue; }
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | sed -n '1s/:.*//p') ||
            owner=$(dpkg -S "$path" 2>/dev/null | sed -n '1s/:.*//p') || true
        [ -n "$owner" ] || { fail "no Debian package holds $path ($soname)"; continue; }
        has_dependency "$owner" || fail "$program links $soname of $owner, which Depends does not name"
    done
done

# The desktop entry names the icon and a command that the package holds.
entry="$work/root/usr/share/applications/velinka.desktop"
grep -qx 'Name=Velinka' "$entry" || fail "the desktop entry's Name is not Velinka"
grep -q '^Name\[th\]=' "$entry" || fail "the desktop entry has no Thai name"
grep -qx 'Icon=velinka' "$entry" || fail "the desktop entry's icon is not velinka"
command=$(sed -n 's/^Exec=//p' "$entry" | sed 's/ %[a-zA-Z]//g')
[ -x "$work/root/usr/bin/$command" ] || fail "the desktop entry runs $command, which is not in /usr/bin of the package"

# A new user starts it from the menu.
mkdir -p "$work/home"
set +e
output=$(cd / && env HOME="$work/home" PATH="$work/root/usr/bin:$PATH" QT_QPA_PLATFORM=offscreen \
         VELINKA_SMOKE=1 "$command" 2>&1)
status=$?
set -e
echo "$output"
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
grep -qF 'velinka: shown TFirstAdmin "กำหนดผู้ดูแลระบบคนแรก" (waiting)' <<< "$output" ||
    fail "the program did not stop at the first-administrator dialog"
grep -qxF "velinka: manual $work/root/usr/share/velinka/clinic_book/index.html" <<< "$output" ||
    fail "the help menu does not open the installed manual"
[ "$(cat "$work/home/Velinka/app_path.txt" 2>/dev/null)" = "$work/home/Velinka/data/" ] ||
    fail "~/Velinka/app_path.txt does not name ~/Velinka/data/"
[ -f "$work/home/Velinka/data/dat_clinic.abs" ] || fail "no database was made in ~/Velinka/data"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "the package is in order"
