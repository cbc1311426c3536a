# Third-party libraries, and JUCE compiled once as two static libraries:
# corvella_juce_core (juce_core only, also what the plug-in carries) and
# corvella_juce (the remaining modules the application uses).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(JUCE 7.0.5 CONFIG REQUIRED)

find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(TIFF REQUIRED)
# Every XML text from outside is read by expat (see core/SafeXml).
find_package(EXPAT REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)

# potrace ships no pkg-config file.
find_path(POTRACE_INCLUDE_DIR potracelib.h REQUIRED)
find_library(POTRACE_LIBRARY potrace REQUIRED)
add_library(corvella_potrace INTERFACE)
target_include_directories(corvella_potrace INTERFACE ${POTRACE_INCLUDE_DIR})
target_link_libraries(corvella_potrace INTERFACE ${POTRACE_LIBRARY})

# CImg is header-only.
find_path(CIMG_INCLUDE_DIR CImg.h REQUIRED)
add_library(corvella_cimg INTERFACE)
target_include_directories(corvella_cimg INTERFACE ${CIMG_INCLUDE_DIR})
target_compile_definitions(corvella_cimg INTERFACE cimg_display=0 cimg_use_png=0 cimg_use_jpeg=0)

set(CORVELLA_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_WEB_BROWSER=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_USE_XCURSOR=1
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XSHM=1
    JUCE_USE_XRENDER=0
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_events=1
    JUCE_MODULE_AVAILABLE_juce_graphics=1
    JUCE_MODULE_AVAILABLE_juce_data_structures=1
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1
    JUCE_MODULE_AVAILABLE_juce_gui_extra=1
    $<$<CONFIG:Debug>:DEBUG=1>
    $<$<CONFIG:Debug>:_DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

# JUCE's own sources are not ours to lint or sanitize for undefined behaviour;
# address sanitizing stays on so that buffer faults across the boundary are seen.
function(corvella_juce_library target)
    add_library(${target} STATIC ${ARGN})
    target_include_directories(${target} SYSTEM PUBLIC ${JUCE_MODULES_DIR})
    target_compile_definitions(${target} PUBLIC ${CORVELLA_JUCE_DEFINITIONS})
    target_compile_options(${target} PRIVATE -w -fno-sanitize=undefined,float-cast-overflow)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

corvella_juce_library(corvella_juce_core ${JUCE_MODULES_DIR}/juce_core/juce_core.cpp)
target_link_libraries(corvella_juce_core PUBLIC CURL::libcurl ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)

corvella_juce_library(corvella_juce
    ${JUCE_MODULES_DIR}/juce_events/juce_events.cpp
    ${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp
    ${JUCE_MODULES_DIR}/juce_data_structures/juce_data_structures.cpp
    ${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp
    ${JUCE_MODULES_DIR}/juce_gui_extra/juce_gui_extra.cpp)
target_include_directories(corvella_juce SYSTEM PRIVATE ${FREETYPE_INCLUDE_DIRS})
# JUCE opens the X libraries at run time and closes them on exit, which leaves
# their start-up allocations unattributable for the leak checker; linking them
# keeps them loaded, so they can be told apart from our own leaks.
pkg_check_modules(XLIBS REQUIRED IMPORTED_TARGET x11 xext xcursor xrandr xinerama)
target_link_libraries(corvella_juce PUBLIC corvella_juce_core JPEG::JPEG PNG::PNG
    PkgConfig::FREETYPE PkgConfig::FONTCONFIG "-Wl,--no-as-needed" PkgConfig::XLIBS "-Wl,--as-needed")
