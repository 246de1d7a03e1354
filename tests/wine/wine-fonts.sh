# Sourced by the scripts that start Windows programs under Wine. map_windows_fonts: maps the
# Windows faces the window asks for to the Liberation faces in the prefix WINEPREFIX names, from
# the list in windows-fonts.txt (WineFonts.cmake reads the same list for the test prefix).
map_windows_fonts() {
    local list face replacement
    list="$(dirname "${BASH_SOURCE[0]}")/windows-fonts.txt"
    while IFS='=' read -r face replacement; do
        [ -n "$face" ] || continue
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "$replacement" /f \
            >/dev/null 2>&1
    done <"$list"
}
