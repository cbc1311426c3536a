# Resource tables compiled into a static library at build time.
#
# corvella_add_resource_tables(<target> [OBJECT]
#     TABLE <symbol> NAMING STEM|FILENAME (MANIFEST <file> | FOLDER <dir> | FILES <files...>)
#     [TABLE ...])
#
# Each TABLE is a `const ResourceTable <symbol>` (core/resources/ResourceTable.h)
# whose entries are the given files in order: a MANIFEST lists one path a line
# (relative to the manifest, '#' starts a comment), a FOLDER takes its files in
# name order, FILES may name files made by other build steps. NAMING STEM names
# an entry by its file name without the extension, FILENAME by the whole name.
# The header <symbol>.h (in the target's include folder) declares each
# resource's bytes and size as named constants in namespace <symbol>Data.
# OBJECT makes an object library: its tables are linked into every executable
# that links it, wherever the code that reads them lies in the link order.
set(CORVELLA_RESOURCE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../resources/GenerateResourceTable.cmake)

function(corvella_read_resource_manifest out_var manifest)
    get_filename_component(dir "${manifest}" DIRECTORY)
    file(STRINGS "${manifest}" lines)
    set(files "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        if(IS_ABSOLUTE "${line}")
            list(APPEND files "${line}")
        else()
            list(APPEND files "${dir}/${line}")
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest}")
    set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

function(corvella_add_resource_tables target)
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    file(MAKE_DIRECTORY ${out_dir})
    set(sources "")
    set(args ${ARGN})
    set(kind_of_library STATIC)
    if(args)
        list(GET args 0 first)
        if(first STREQUAL "OBJECT")
            list(POP_FRONT args kind_of_library)
        endif()
    endif()
    while(args)
        list(POP_FRONT args keyword table naming_keyword naming kind)
        if(NOT keyword STREQUAL "TABLE" OR NOT naming_keyword STREQUAL "NAMING")
            message(FATAL_ERROR "corvella_add_resource_tables: expected TABLE <symbol> NAMING <rule>")
        endif()
        set(files "")
        if(kind STREQUAL "MANIFEST")
            list(POP_FRONT args manifest)
            corvella_read_resource_manifest(files "${manifest}")
        elseif(kind STREQUAL "FOLDER")
            list(POP_FRONT args folder)
            file(GLOB files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
            list(SORT files)
        elseif(kind STREQUAL "FILES")
            while(args)
                list(GET args 0 next)
                if(next STREQUAL "TABLE")
                    break()
                endif()
                list(POP_FRONT args file)
                list(APPEND files "${file}")
            endwhile()
        else()
            message(FATAL_ERROR "corvella_add_resource_tables: ${table} needs MANIFEST, FOLDER or FILES")
        endif()

        set(list_file ${out_dir}/${table}.inputs)
        string(REPLACE ";" "\n" listing "${files}")
        file(CONFIGURE OUTPUT ${list_file} CONTENT "${listing}\n" @ONLY)
        add_custom_command(
            OUTPUT ${out_dir}/${table}.cpp ${out_dir}/${table}.h
            COMMAND ${CMAKE_COMMAND} -DTABLE=${table} -DNAMING=${naming} -DLIST=${list_file}
                    -DOUTPUT=${out_dir}/${table}.cpp -DHEADER=${out_dir}/${table}.h
                    -P ${CORVELLA_RESOURCE_GENERATOR}
            DEPENDS ${files} ${list_file} ${CORVELLA_RESOURCE_GENERATOR}
            COMMENT "Generating resource table ${table}"
            VERBATIM)
        list(APPEND sources ${out_dir}/${table}.cpp)
    endwhile()

    add_library(${target} ${kind_of_library} ${sources})
    target_include_directories(${target} PUBLIC ${out_dir})
    # The generated tables need only the plain table struct of core.
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/include-roots/core)
    target_compile_options(${target} PRIVATE -w)
endfunction()
