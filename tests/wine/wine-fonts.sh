# Sourced by the scripts that start Windows programs under Wine. Wine's processes see the faces
# that fonts.conf beside this file lists, and FreeType renders their hints with the interpreter
# Windows' own rendering follows (version 35; the default drops the stem of Liberation Sans 1.x's
# capital I at 11 pixels). WineEnvironment.cmake sets the same for the tests.
# map_windows_fonts: maps the Windows faces the window asks for to the Liberation faces in the
# prefix WINEPREFIX names, from the list in windows-fonts.txt (WineFonts.cmake reads the same list
# for the test prefix). bold_face_in_prefix: whether the bold face the PDF record's Arial maps to
# is there; else bold_face_missing says why.
FONTCONFIG_FILE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fonts.conf"
export FONTCONFIG_FILE FREETYPE_PROPERTIES="truetype:interpreter-version=35"

map_windows_fonts() {
    local list face replacement
    list="$(dirname "${BASH_SOURCE[0]}")/windows-fonts.txt"
    while IFS='=' read -r face replacement; do
        [ -n "$face" ] || continue
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "$replacement" /f \
            >/dev/null 2>&1
    done <"$list"
}

bold_face_in_prefix() {
    bold_face_missing="Wine has no Liberation Sans Bold for Arial Bold: the Liberation 1.x faces that $FONTCONFIG_FILE lists (Debian's fonts-liberation) are not installed, and the Liberation 2 faces give Regular and Bold one unique name, which Windows programs take for one face"
    command -v fc-list >/dev/null && [ -n "$(fc-list 'Liberation Sans:style=Bold' file)" ]
}
