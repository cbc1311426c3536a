# Compiler settings shared by every area, and the helper that declares one.
# A discarded [[nodiscard]] result is an error: a budget scope made and dropped
# at once guards nothing, and a warning about it scrolls past in a build (clang
# files a dropped temporary of a [[nodiscard]] constructor under unused-value).
set(CORVELLA_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers
    -Werror=unused-result -Werror=unused-value)

# LLVM's linker where it is installed: the test programs, which link the whole
# framework with the sanitizers' runtime, link several times faster than with
# the default linker, and their links are most of a build's last minutes.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld CORVELLA_LINKER_LLD)
if(CORVELLA_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(CORVELLA_SANITIZE)
    set(CORVELLA_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow
        -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
    add_compile_options(${CORVELLA_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(CORVELLA_TSAN)
    # ThreadSanitizer cannot share a process with AddressSanitizer.
    if(CORVELLA_SANITIZE OR CORVELLA_FUZZ)
        message(FATAL_ERROR "CORVELLA_TSAN cannot be combined with CORVELLA_SANITIZE or CORVELLA_FUZZ")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    # The framework's threads, atomics and locks must be seen too, or every wait on
    # one of its threads looks unsynchronised (the framework targets exist by now).
    target_compile_options(corvella_juce_core PRIVATE -fsanitize=thread)
    target_compile_options(corvella_juce PRIVATE -fsanitize=thread)
endif()

if(CORVELLA_FUZZ)
    # Every library a fuzz target links is instrumented too, or the fuzzer would
    # see no coverage of our readers and the sanitizers no fault inside them.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # libFuzzer's customary switch: fuzz-only settings in readers (PNG checksums
    # ignored, so mutated headers reach the size checks behind them).
    add_compile_definitions(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
endif()

# corvella_add_area(<target> DEPS <targets...>): a static library from the
# .cpp files of the current folder and its sub-folders. Headers are included
# as "<folder>/<file>.h". Each area sees only its own folder and those of the
# areas it links: the include root of an area is a build folder holding a
# single link to that area's sources, so a lower area cannot include a header
# of a higher one.
function(corvella_area_include_root out_var)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    set(${out_var} ${root} PARENT_SCOPE)
endfunction()

function(corvella_add_area target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    corvella_area_include_root(root)
    if(sources)
        add_library(${target} STATIC ${sources} ${headers})
        target_include_directories(${target} PUBLIC ${root})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        target_compile_options(${target} PRIVATE ${CORVELLA_WARNINGS})
        corvella_precompiled_headers(${target})
    else()
        # An area whose code has not been written yet still carries its links.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${root})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
