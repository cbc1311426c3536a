# The framework's and the standard library's headers, parsed once per tree.
# Nearly every source includes the framework's headers, and parsing them was
# most of each source's compile time (about 170,000 lines a file); with GCC's
# precompiled headers the sanitizer tree's sources take about half the
# processor time they took, the framework's window code a third. Two compiles of
# the headers serve the whole tree, since a precompiled header is used only
# with the code model it was made with: corvella_pch_library for the libraries
# (position-independent code) and corvella_pch_program for the test programs
# (position-independent executables, with GoogleTest's headers as well).
# Every other setting the headers see is the tree's own, which both share.
# Clang (the fuzz tree) rejects a precompiled header whose settings differ in
# any way, so only GCC trees use them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(corvella_pch_default ON)
else()
    set(corvella_pch_default OFF)
endif()
option(CORVELLA_PCH "Precompile the framework and standard headers (GCC)" ${corvella_pch_default})

set(CORVELLA_PCH_HEADERS
    <juce_gui_basics/juce_gui_basics.h>
    <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional>
    <limits> <memory> <optional> <string> <vector>)

# corvella_pch_host(<target> <EXECUTABLE|STATIC> <links...>): a target of one
# empty source that compiles the headers for the targets that reuse them.
function(corvella_pch_host target kind)
    set(source ${CMAKE_BINARY_DIR}/pch/${target}.cpp)
    if(kind STREQUAL "EXECUTABLE")
        file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
        add_executable(${target} ${source})
    else()
        file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled headers' own compile.\n")
        add_library(${target} STATIC ${source})
    endif()
    target_link_libraries(${target} PRIVATE ${ARGN})
    target_compile_options(${target} PRIVATE ${CORVELLA_WARNINGS})
    target_precompile_headers(${target} PRIVATE ${CORVELLA_PCH_HEADERS} ${CORVELLA_PCH_PROGRAM_HEADERS})
endfunction()

if(CORVELLA_PCH)
    corvella_pch_host(corvella_pch_library STATIC corvella_juce)
endif()

# corvella_precompiled_headers(<target>): the target's sources start from the
# tree's precompiled headers. A header made with other settings would be
# parsed as text instead (no fault, only slow); CMake's -Winvalid-pch says so
# in the build's output. A source that sets one of the framework's switches
# before including it (JUCE_GUI_BASICS_INCLUDE_XHEADERS for the X types) needs
# the headers parsed its own way, so it compiles without them; the sources are
# read when the tree is configured.
function(corvella_precompiled_headers target)
    if(NOT CORVELLA_PCH)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source ${sources})
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
            set(source ${source_dir}/${source})
        endif()
        file(STRINGS ${source} switches REGEX "^[ \t]*#[ \t]*define[ \t]+JUCE_")
        if(switches)
            set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        target_precompile_headers(${target} REUSE_FROM corvella_pch_program)
    else()
        target_precompile_headers(${target} REUSE_FROM corvella_pch_library)
    endif()
endfunction()
