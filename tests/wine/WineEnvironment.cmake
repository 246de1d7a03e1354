# The environment a Windows program runs in under Wine: a private prefix in the build folder,
# no display, Wine's own chatter silenced, no Mono or Gecko installer (there is no network),
# a UTF-8 locale so that Wine passes non-ASCII arguments and file names on as they are, and the
# faces of fonts.conf.
# WINE_PATH_FILE, when given, holds the folders of the DLLs the Qt programs load (WINEPATH).
set(ENV{WINEPREFIX} "${WINE_PREFIX}")
set(ENV{WINEARCH} "win64")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(ENV{LC_ALL} "C.UTF-8")
# The faces the programs see (fonts.conf says which and why), their hints rendered as in
# wine-fonts.sh.
set(ENV{FONTCONFIG_FILE} "${CMAKE_CURRENT_LIST_DIR}/fonts.conf")
set(ENV{FREETYPE_PROPERTIES} "truetype:interpreter-version=35")
if(NOT KEEP_DISPLAY)
    unset(ENV{DISPLAY})
    unset(ENV{WAYLAND_DISPLAY})
endif()
if(WINE_PATH_FILE)
    file(READ "${WINE_PATH_FILE}" wine_path)
    set(ENV{WINEPATH} "${wine_path}")
endif()
