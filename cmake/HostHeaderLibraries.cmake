# CLI11 and nlohmann-json for a cross build. Debian installs these header-only libraries under
# /usr/include, next to glibc's headers, which must never reach a MinGW compile: copy just
# their folders into the build folder and offer them as imported targets.
include_guard(GLOBAL)
set(corvane_host_headers ${CMAKE_BINARY_DIR}/host-headers)

# header: a file that shows where the library is; item: the folder or file to copy beside it.
function(corvane_host_header_library target header item)
    string(MAKE_C_IDENTIFIER ${item} id)
    find_path(corvane_${id}_dir ${header} PATHS /usr/include /usr/local/include
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT corvane_${id}_dir)
        message(FATAL_ERROR "${header} not found on the build machine (install its -dev package)")
    endif()
    file(COPY ${corvane_${id}_dir}/${item} DESTINATION ${corvane_host_headers})
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} SYSTEM INTERFACE ${corvane_host_headers})
endfunction()

corvane_host_header_library(CLI11::CLI11 CLI/CLI.hpp CLI)
corvane_host_header_library(nlohmann_json::nlohmann_json nlohmann/json.hpp nlohmann)
