#!/usr/bin/env bash
# The Debian package: made with CPack from the build, then read with dpkg-deb (control fields,
# contents) and unpacked into a throwaway root, where the program, the link, the desktop entry
# and the icons must be where the menu and the shell look for them.
#   deb-package-test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/corvane-calculator_*.deb)
echo "package: $(basename "$deb")"

fail() { echo "FAIL: $*"; exit 1; }
info=$(dpkg-deb --info "$deb")
echo "$info" | sed -n '/Package:/,$p'
field() { echo "$info" | sed -n "s/^ $1: //p"; }
[ "$(field Package)" = corvane-calculator ] || fail "package name"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture"
depends=$(field Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libqt6network6 libqt6serialport6 libstdc\\+\\+6 libc6 qt6-qpa-plugins; do
    echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $6, $7, $8}')
for path in ./usr/lib/corvane-calculator/corvane ./usr/share/applications/corvane-calculator.desktop \
    ./usr/share/icons/hicolor/48x48/apps/corvane-calculator.png; do
    echo "$contents" | grep -q "^$path\( \|$\)" || fail "$path not in the package"
done
echo "$contents" | grep -q "^./usr/bin/corvane -> ../lib/corvane-calculator/corvane$" ||
    fail "no link /usr/bin/corvane"
# The program makes its settings and help itself: the package ships neither.
if echo "$contents" | grep -Eq "Corvane\.(ini|htm)"; then fail "the package ships Corvane.ini or Corvane.htm"; fi

root=$work/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/lib/corvane-calculator/corvane" ] || fail "program not executable"
[ "$(readlink -f "$root/usr/bin/corvane")" = "$(readlink -f "$root/usr/lib/corvane-calculator/corvane")" ] ||
    fail "link does not reach the program"
grep -qx "Exec=/usr/lib/corvane-calculator/corvane %f" "$root/usr/share/applications/corvane-calculator.desktop" ||
    fail "desktop entry does not start /usr/lib/corvane-calculator/corvane with the chosen file"
echo "installed into a throwaway root: $(cd "$root" && find . -type f -o -type l | wc -l) files and links"
