# How sources are compiled and linked, chosen for the time a clean build
# takes (CI builds twice from a fresh checkout, maybe on two cores).

# ld.lld links a test program several times faster than GNU ld, which spent
# minutes of every build copying debug information. scripts/install-deps.sh
# installs it; without it the compiler's own linker is used.
option(TANDRY_LLD "Link with ld.lld when the compiler can use it" ON)
if(TANDRY_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld TANDRY_HAVE_LLD)
    if(TANDRY_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

# Debug information: "full" for a debugger; "lines" keeps the functions and
# lines a backtrace or a sanitizer's report shows, and compiles a sixth
# faster into objects a fifth the size. The sanitizer build and CI take it.
set(_tandry_debug_info full)
if(TANDRY_SANITIZE)
    set(_tandry_debug_info lines)
endif()
set(TANDRY_DEBUG_INFO ${_tandry_debug_info} CACHE STRING "Debug information: full or lines")
set_property(CACHE TANDRY_DEBUG_INFO PROPERTY STRINGS full lines)
if(TANDRY_DEBUG_INFO STREQUAL "lines")
    add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
elseif(NOT TANDRY_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "TANDRY_DEBUG_INFO is full or lines, not ${TANDRY_DEBUG_INFO}")
endif()

# Test code (every target that links Qt Test, the benches aside) is compiled
# without optimisation: it is a thin layer over the libraries it tests, which
# keep theirs, and its large test functions compiled at -O2 took half of
# every build. The benches keep the common flags, as what they measure.
set(TANDRY_TEST_COMPILE_OPTIONS -O0)

# Gives the test code below `dir` its options; called once, after all
# folders have been added.
function(tandry_use_test_compile_options dir)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        _tandry_link_closure(${target} linked)
        if("Qt5::Test" IN_LIST linked)
            target_compile_options(${target} PRIVATE ${TANDRY_TEST_COMPILE_OPTIONS})
        endif()
    endforeach()
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    foreach(sub ${subdirs})
        if(NOT sub STREQUAL "${PROJECT_SOURCE_DIR}/bench")
            tandry_use_test_compile_options(${sub})
        endif()
    endforeach()
endfunction()

# moc runs through cmake/moc.sh.in, which hides the include folders outside
# the project from moc.
set(TANDRY_MOC_WRAPPER ${PROJECT_BINARY_DIR}/moc.sh)

# Every target's automatic moc runs through the wrapper. Called once, after
# all folders have been added.
function(tandry_use_project_moc)
    get_target_property(TANDRY_REAL_MOC Qt5::moc IMPORTED_LOCATION)
    set(wrapper ${TANDRY_MOC_WRAPPER})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${wrapper} @ONLY)
    file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    _tandry_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
        endif()
    endforeach()
endfunction()

# The libraries' sources are compiled in batches (CMake's unity builds): with
# Qt's headers precompiled, most of what a source still costs is what every
# source repeats (our headers, Qt's inline code), and the libraries built in
# batches of eight in a quarter of the time. A name at file scope must
# therefore be unique within its library. Test programs are one source each;
# a library that sets UNITY_BUILD itself keeps its choice.
option(TANDRY_UNITY_BUILD "Compile the libraries' sources in batches" ON)

function(tandry_use_unity_builds)
    if(NOT TANDRY_UNITY_BUILD)
        return()
    endif()
    _tandry_targets_below(${PROJECT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_property(chosen TARGET ${target} PROPERTY UNITY_BUILD SET)
        if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$" AND NOT chosen
                AND NOT target MATCHES "^tandry_pch_")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
        endif()
    endforeach()
endfunction()

# Plain moc for a test program, in place of automoc: a test program is one
# source that includes its own moc output, and automoc's steps around that
# (scanning, its compiler run for the predefined macros, an empty
# compilation unit to compile) cost ten times as much as moc itself, for
# each of over a hundred programs. moc gets what automoc gives it: the
# target's include folders and definitions and the compiler's predefined
# macros. A source with a Q_OBJECT class gets <name>.moc (which it
# includes), a header gets moc_<name>.cpp (compiled with the target).
# moc's dependency file names the output by its full path, which CMake
# rewrites as Ninja names it.
cmake_policy(SET CMP0116 NEW)
function(tandry_plain_moc target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    set(predefs ${PROJECT_BINARY_DIR}/moc_predefs.h)
    if(NOT EXISTS ${predefs})
        execute_process(COMMAND ${CMAKE_CXX_COMPILER_PREDEFINES_COMMAND} OUTPUT_FILE ${predefs}
            RESULT_VARIABLE failed)
        if(failed)
            file(REMOVE ${predefs})
            message(FATAL_ERROR "the compiler's predefined macros could not be listed for moc")
        endif()
    endif()
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    # Make, unlike Ninja, does not create the folder of a command's output.
    file(MAKE_DIRECTORY ${out_dir})
    # Not the output's own folder: moc would find the file the source
    # includes there and make it depend on itself.
    set(includes "$<FILTER:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,EXCLUDE,/${target}_moc$>")
    set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
    foreach(source ${ARGN})
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        file(READ ${path} text)
        if(NOT text MATCHES "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            continue()
        endif()
        get_filename_component(name ${path} NAME_WE)
        if(path MATCHES "\\.(cpp|cc|cxx)$")
            set(out ${out_dir}/${name}.moc)
        else()
            set(out ${out_dir}/moc_${name}.cpp)
        endif()
        add_custom_command(OUTPUT ${out}
            COMMAND ${TANDRY_MOC_WRAPPER} "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>"
                "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>" --include ${predefs}
                --output-dep-file -o ${out} ${path}
            DEPENDS ${path} ${TANDRY_MOC_WRAPPER}
            DEPFILE ${out}.d
            COMMENT "moc ${source}"
            COMMAND_EXPAND_LISTS VERBATIM)
        target_sources(${target} PRIVATE ${out})
    endforeach()
    target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
