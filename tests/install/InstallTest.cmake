# Installs the build into a fresh prefix whose path needs quoting in a desktop entry, and
# checks the program folder, the link, the desktop entry and the icons.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P InstallTest.cmake
cmake_minimum_required(VERSION 3.21)
set(prefix "${WORK_DIR}/install root/p%1")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed: ${result}")
endif()


set(program "${prefix}/lib/corvane-calculator/corvane")
if(NOT EXISTS "${program}" OR IS_DIRECTORY "${program}")
    message(FATAL_ERROR "no program at ${program}")
endif()

set(link "${prefix}/bin/corvane")
if(NOT IS_SYMLINK "${link}")
    message(FATAL_ERROR "${link} is not a link")
endif()
file(READ_SYMLINK "${link}" target)
if(NOT target STREQUAL "../lib/corvane-calculator/corvane")
    message(FATAL_ERROR "link points to ${target}")
endif()
file(REAL_PATH "${link}" resolved)
file(REAL_PATH "${program}" real_program)
if(NOT resolved STREQUAL real_program)
    message(FATAL_ERROR "link resolves to ${resolved}")
endif()

# The command is the installed path, quoted for the space, % doubled; "Open With" and a file
# dropped on the launcher pass one file as %f.
set(entry "${prefix}/share/applications/corvane-calculator.desktop")
file(STRINGS "${entry}" exec REGEX "^Exec=")
set(expected "Exec=\"${WORK_DIR}/install root/p%%1/lib/corvane-calculator/corvane\" %f")
if(NOT exec STREQUAL expected)
    message(FATAL_ERROR "desktop entry has ${exec}, expected ${expected}")
endif()
# Offered for plain text and log files, which is what a terminal program records.
# (read whole: file(STRINGS) would escape the semicolons)
file(READ "${entry}" entry_text)
string(FIND "${entry_text}" "\nMimeType=text/plain;text/x-log;\n" mime_at)
if(mime_at LESS 0)
    message(FATAL_ERROR "desktop entry has no MimeType=text/plain;text/x-log;")
endif()
file(STRINGS "${entry}" icon REGEX "^Icon=")
if(NOT icon STREQUAL "Icon=corvane-calculator")
    message(FATAL_ERROR "desktop entry has ${icon}")
endif()

foreach(size 16 32 48 256)
    set(png "${prefix}/share/icons/hicolor/${size}x${size}/apps/corvane-calculator.png")
    if(NOT EXISTS "${png}")
        message(FATAL_ERROR "no icon ${png}")
    endif()
endforeach()

# Everything installed is listed for removal.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
foreach(file "${program}" "${link}" "${entry}")
    if(NOT "${file}" IN_LIST manifest)
        message(FATAL_ERROR "${file} missing from the install manifest")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
