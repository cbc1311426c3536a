# Turns a list of files into one C++ source holding a resource table.
# Run as: cmake -DTABLE=<symbol> -DNAMING=STEM|FILENAME -DLIST=<file listing the
#         inputs, one path a line> -DOUTPUT=<source.cpp> -DHEADER=<header.h>
#         -P GenerateResourceTable.cmake
# Every file becomes a byte array with a named constant pair (<id> and <id>Size,
# the id being the entry name made into a C identifier) declared in HEADER, and
# one entry of the table <symbol> (name, bytes, size) in list order.
cmake_minimum_required(VERSION 3.22)

file(STRINGS "${LIST}" inputs)
get_filename_component(header_name "${HEADER}" NAME)

set(body "// Generated from ${LIST}; do not edit.\n#include \"core/resources/ResourceTable.h\"\n#include \"${header_name}\"\n\n")
set(decls "// Generated from ${LIST}; do not edit.\n#pragma once\n\nnamespace ${TABLE}Data\n{\n")
set(entries "")
set(names "")
set(count 0)

foreach(path IN LISTS inputs)
    if(path STREQUAL "")
        continue()
    endif()
    if(NAMING STREQUAL "STEM")
        get_filename_component(name "${path}" NAME_WLE)
    else()
        get_filename_component(name "${path}" NAME)
    endif()
    string(TOLOWER "${name}" folded)
    if(folded IN_LIST names)
        message(FATAL_ERROR "${TABLE}: two entries named '${name}' (names compare ignoring case)")
    endif()
    list(APPEND names "${folded}")

    string(MAKE_C_IDENTIFIER "${name}" id)
    file(SIZE "${path}" size)
    file(READ "${path}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # A line break every 32 bytes keeps the generated file readable by tools.
    string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
    if(size EQUAL 0)
        set(bytes "0")
    endif()
    string(APPEND body "namespace ${TABLE}Data\n{\nextern const unsigned char ${id}[] = {\n${bytes}\n};\nextern const int ${id}Size = ${size};\n}\n\n")
    string(APPEND decls "    extern const unsigned char ${id}[];\n    extern const int ${id}Size;\n")
    string(APPEND entries "    { \"${name}\", ${TABLE}Data::${id}, ${size} },\n")
    math(EXPR count "${count} + 1")
endforeach()

if(count EQUAL 0)
    string(APPEND body "extern const ResourceTable ${TABLE} { nullptr, 0 };\n")
else()
    string(APPEND body "namespace\n{\nconst ResourceEntry entries[] = {\n${entries}};\n}\n\nextern const ResourceTable ${TABLE} { entries, ${count} };\n")
endif()
string(APPEND decls "}\n")

# Only touch the outputs when they change, so dependents don't rebuild for nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${body}" @ONLY)
file(CONFIGURE OUTPUT "${HEADER}" CONTENT "${decls}" @ONLY)
