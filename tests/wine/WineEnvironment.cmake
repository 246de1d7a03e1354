# The environment corvane-report.exe runs in under Wine: a private prefix in the build folder,
# no display, Wine's own chatter silenced, no Mono or Gecko installer (there is no network),
# and a UTF-8 locale so that Wine passes non-ASCII arguments and file names on as they are.
set(ENV{WINEPREFIX} "${WINE_PREFIX}")
set(ENV{WINEARCH} "win64")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
set(ENV{LC_ALL} "C.UTF-8")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
