# Runs at install time: the link PREFIX/bin/corvane and the desktop entry, whose command is
# the executable's installed path. Both are recorded in the install manifest.
set(corvane_prefix "${CMAKE_INSTALL_PREFIX}")
if(NOT IS_ABSOLUTE "${corvane_prefix}")
    file(REAL_PATH "${corvane_prefix}" corvane_prefix)
endif()
set(corvane_root "$ENV{DESTDIR}${corvane_prefix}")
set(corvane_program "${corvane_prefix}/lib/corvane-calculator/corvane")

# bin/corvane -> ../lib/corvane-calculator/corvane: relative, so a staged install (DESTDIR)
# keeps working once moved into place.
set(corvane_link "${corvane_root}/bin/corvane")
message(STATUS "Installing: ${corvane_link}")
file(MAKE_DIRECTORY "${corvane_root}/bin")
file(CREATE_LINK "../lib/corvane-calculator/corvane" "${corvane_link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${corvane_link}")

# The Exec key: a path with reserved characters is quoted, with ", `, $ and \ escaped inside
# the quotes; then every backslash is doubled for the file's string syntax, and % is doubled.
set(CORVANE_EXEC "${corvane_program}")
if(CORVANE_EXEC MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" CORVANE_EXEC "${CORVANE_EXEC}")
    string(REPLACE "\"" "\\\"" CORVANE_EXEC "${CORVANE_EXEC}")
    string(REPLACE "`" "\\`" CORVANE_EXEC "${CORVANE_EXEC}")
    string(REPLACE "$" "\\$" CORVANE_EXEC "${CORVANE_EXEC}")
    set(CORVANE_EXEC "\"${CORVANE_EXEC}\"")
endif()
string(REPLACE "\\" "\\\\" CORVANE_EXEC "${CORVANE_EXEC}")
string(REPLACE "%" "%%" CORVANE_EXEC "${CORVANE_EXEC}")

set(corvane_entry "${corvane_root}/share/applications/corvane-calculator.desktop")
message(STATUS "Installing: ${corvane_entry}")
configure_file("${CORVANE_DESKTOP_TEMPLATE}" "${corvane_entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${corvane_entry}")
