#!/usr/bin/env bash
# The Debian package of a build, checked as a user would meet it:
#   test-package.sh BUILD_DIR
# makes the .deb with CPack into a temporary folder (not the build's own
# package), checks that it holds the programs, the desktop entry, the icon,
# the manual with its pictures, the manual page, the changelog and the
# copyright file, that it depends on the package of every library the
# programs link and on what is loaded at run time, and that lintian finds
# no error in it. Then it unpacks it into a temporary root: the program's
# --version gives the package's version and --help the commands that the
# manual page shows, with no display; and the desktop entry's command,
# run there offscreen for a new user (an empty home), must make the working
# folder and the database and stop at the first-administrator dialog
# (VELINKA_SMOKE), and its help menu must find the installed manual.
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
# (A link's line ends with "-> target".)
dpkg-deb -c "$deb" | awk '{ print $(NF - 1) == "->" ? $(NF - 2) : $NF }' | sed 's|^\./|/|' > "$work/files"
for f in /usr/bin/velinka /usr/bin/velinka-demo /usr/bin/velinka-start \
         /usr/share/applications/velinka.desktop \
         /usr/share/icons/hicolor/scalable/apps/velinka.svg \
         /usr/share/velinka/clinic_book/index.html \
         /usr/share/velinka/clinic_book/manual.css \
         /usr/share/man/man1/velinka.1.gz /usr/share/man/man1/velinka-start.1.gz \
         /usr/share/man/man1/velinka-demo.1.gz \
         /usr/share/doc/velinka/copyright /usr/share/doc/velinka/changelog.gz; do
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
for p in libqt6sql6-sqlite qt6-qpa-plugins fonts-thai-tlwg; do
    has_dependency "$p" || fail "Depends lacks $p"
done
grep -q xdg-utils <<< "$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks xdg-utils"
# Server mode: Qt's PostgreSQL driver, and pg_dump for the exit backup.
suggests=$(dpkg-deb -f "$deb" Suggests)
for p in libqt6sql6-psql postgresql-client; do
    grep -qw -- "$p" <<< "$suggests" || fail "Suggests lacks $p"
done

# Debian's own check of the package: errors fail, warnings are shown.
if command -v lintian > /dev/null; then
    lintian_options=(--fail-on error)
    [ "$(id -u)" -ne 0 ] || lintian_options+=(--allow-root)
    if lintian "${lintian_options[@]}" "$deb" > "$work/lintian.log" 2>&1; then
        echo "lintian: $(grep -c '^W: ' "$work/lintian.log" || true) warning(s)"
    else
        fail "lintian finds errors in the package"
    fi
    grep -E '^[EW]: ' "$work/lintian.log" || true
else
    fail "lintian is not installed (scripts/setup.sh installs it)"
fi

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

# One version: the package's, the program's and the changelog's newest entry.
version=$(dpkg-deb -f "$deb" Version)
set +e
said=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$work/root/usr/bin/velinka" --version 2>&1)
status=$?
set -e
[ "$status" -eq 0 ] && [ "$said" = "velinka $version" ] ||
    fail "velinka --version says \"$said\" (exit $status), the package is $version"
changed=$(gzip -dc "$work/root/usr/share/doc/velinka/changelog.gz" | sed -n '1s/^velinka (\([^)]*\)).*/\1/p')
[ "$changed" = "$version" ] || fail "the changelog's newest entry is ${changed:-none}, the package is $version"

# The manual page shows every way to start the program that --help gives.
set +e
help=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$work/root/usr/bin/velinka" --help 2>&1)
status=$?
set -e
[ "$status" -eq 0 ] || fail "velinka --help ended with exit code $status"
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$work/root/usr/share/man/man1/velinka.1.gz" 2>&1)
usages=$(sed -n 's/^\(usage:\)\? *\(velinka .*\)/\2/p' <<< "$help")
[ -n "$usages" ] || fail "velinka --help shows no usage"
while IFS= read -r usage; do
    grep -qxF -- "       $usage" <<< "$page" || fail "the manual page lacks \"$usage\""
done <<< "$usages"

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
