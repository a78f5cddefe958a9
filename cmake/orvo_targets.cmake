# One helper per kind of target, so every component, library and test is built the same way.

add_library(orvo_warnings INTERFACE)
add_library(orvo::warnings ALIAS orvo_warnings)
target_compile_options(orvo_warnings INTERFACE -Wall -Wextra -Werror
    # GCC 12 and 13 report std::string concatenation as an overlapping copy once it is inlined
    # (GCC bug 105329); the report is false, and -Werror would stop optimized builds.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,14>>:-Wno-restrict>)

if(ORVO_SANITIZE)
    # Whole-build switch: a module loaded into a sanitized host must be instrumented too.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ORVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT ORVO_SANITIZE)
        message(FATAL_ERROR "ORVO_FUZZ needs clang and ORVO_SANITIZE=ON")
    endif()
    # Coverage for libFuzzer in every library and module, so a fuzzer that loads a component
    # sees which of its branches an input reached; only the fuzzers themselves link libFuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Component modules refuse undefined symbols, except in clang's sanitized builds: clang links the
# sanitizer runtime into the executable only, and a module finds it there when it is loaded.
if(ORVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(ORVO_MODULE_LINK_CHECK "")
else()
    set(ORVO_MODULE_LINK_CHECK -Wl,--no-undefined)
endif()

# orvo_export_folder(<target> [<folder>])
# Makes the folder (relative to the source root; the current one by default) the only include
# root that <target> gives itself and its users. The root is a folder of the build tree holding
# one link to the source folder, so "<folder>/x.h" resolves while the rest of the tree does not:
# a target sees the headers of the layers it links and nothing else, and a wrong-way include
# fails to compile.
function(orvo_export_folder target)
    if(ARGC GREATER 1)
        set(folder ${ARGV1})
    else()
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# orvo_add_library(<name> STATIC|SHARED SOURCES <files...> [PUBLIC <targets...>]
#                  [PRIVATE <targets...>])
# Builds one library of a layer as orvo::<name> (the file is orvo_<name>), exporting the current
# folder as its include root and linking only the layers named. Static libraries end up inside
# component modules, so their symbols are hidden.
function(orvo_add_library name kind)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(orvo_${name} ${kind} ${ARG_SOURCES})
    add_library(orvo::${name} ALIAS orvo_${name})
    if(kind STREQUAL "STATIC")
        set_target_properties(orvo_${name} PROPERTIES
            CXX_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
    endif()
    orvo_export_folder(orvo_${name})
    target_link_libraries(orvo_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE} orvo::warnings)
endfunction()

# orvo_add_component(<deliverable> SOURCES <files...> [LIBS <targets...>])
# Builds the component library a panel host loads: a MODULE named exactly after the deliverable,
# linking the framework, with every symbol hidden except load_orvo_client_script. Its headers
# are the INTERFACE target <deliverable>_headers, which its tests link.
function(orvo_add_component name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name}_headers INTERFACE)
    orvo_export_folder(${name}_headers)
    target_link_libraries(${name}_headers INTERFACE orvo::framework ${ARG_LIBS})
    add_library(${name} MODULE ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${name} PRIVATE ${name}_headers orvo::warnings)
    # Hidden visibility does not reach the standard library's own templates; the map does.
    target_link_options(${name} PRIVATE ${ORVO_MODULE_LINK_CHECK}
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/component.map)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/component.map)
    # Deliverables (test-only components are named orvo_*) are what the panel host loads.
    if(NOT name MATCHES "^orvo_")
        set_property(GLOBAL APPEND PROPERTY ORVO_COMPONENT_TARGETS ${name})
    endif()
endfunction()

# orvo_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# Builds one GoogleTest executable and registers each of its tests with CTest.
function(orvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main orvo::warnings)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

# orvo_add_component_test(<name> SOURCES <files...> COMPONENTS <deliverables...> [LIBS <targets...>])
# A test of component libraries: it links their headers and the test-support layer, builds them
# first, and finds each built library through ORVO_<DELIVERABLE> (ORVO_TAKE, ORVO_MATRIXPANEL).
function(orvo_add_component_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;COMPONENTS;LIBS" ${ARGN})
    set(headers "")
    foreach(component IN LISTS ARG_COMPONENTS)
        list(APPEND headers ${component}_headers)
    endforeach()
    orvo_add_test(${name} SOURCES ${ARG_SOURCES} LIBS ${headers} orvo::testing ${ARG_LIBS})
    orvo_define_component_paths(${name} ${ARG_COMPONENTS})
endfunction()

# orvo_define_component_paths(<target> <deliverables...>)
# Defines ORVO_<DELIVERABLE> as the path of each built component library, built before <target>.
function(orvo_define_component_paths target)
    foreach(component IN LISTS ARGN)
        string(TOUPPER ${component} macro)
        string(REGEX REPLACE "^ORVO_" "" macro ${macro})  # orvo_probe_component: ORVO_PROBE_COMPONENT
        target_compile_definitions(${target} PRIVATE ORVO_${macro}="$<TARGET_FILE:${component}>")
        add_dependencies(${target} ${component})
    endforeach()
endfunction()

# orvo_add_benchmark(<name> SOURCES <files...> [LIBS <targets...>])
# Builds one Google Benchmark executable. CTest runs it once, briefly, only to show it still works;
# the figures come from `./orvo bench`, which builds optimized and runs every benchmark in full.
function(orvo_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main
                          orvo::warnings)
    add_test(NAME ${name}.runs COMMAND ${name} --benchmark_min_time=0)
endfunction()

# orvo_add_export_check(<module>)
# A test that fails when the module exports anything but the component factory.
function(orvo_add_export_check module)
    add_test(NAME ${module}.exports
        COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${module}>
                -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
endfunction()

# orvo_add_panel_script(<name> SCRIPT <file> EXPECTED <file> PANELS <folder> PANEL <name>
#                       [CONFIG <folder>] [COMPONENTS <deliverables...>] [ARGS <host options...>])
# A test that runs orvo-host headless on the panel with SCRIPT as its input and compares every
# answer with EXPECTED, byte for byte; ARGS go to the host too. Components are found where the
# build put them. The host
# is given a fresh copy of CONFIG in the build tree at every run: the facility writes renames
# back to the database files, which must change neither the source tree nor the next run.
function(orvo_add_panel_script name)
    cmake_parse_arguments(ARG "" "SCRIPT;EXPECTED;PANELS;PANEL;CONFIG" "COMPONENTS;ARGS" ${ARGN})
    set(args --panels ${ARG_PANELS} --panel ${ARG_PANEL} ${ARG_ARGS})
    if(ARG_COMPONENTS)
        set(folders "")
        foreach(component IN LISTS ARG_COMPONENTS)
            list(APPEND folders "$<TARGET_FILE_DIR:${component}>")
        endforeach()
        list(JOIN folders ":" path)
        list(APPEND args --components ${path})
    endif()
    string(REPLACE ";" "$<SEMICOLON>" args "${args}")
    set(config "")
    if(ARG_CONFIG)
        set(config -DCONFIG=${ARG_CONFIG} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}.config)
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DHOST=$<TARGET_FILE:orvo-host> "-DARGS=${args}"
                -DSCRIPT=${ARG_SCRIPT} -DEXPECTED=${ARG_EXPECTED} ${config}
                -P ${PROJECT_SOURCE_DIR}/cmake/check_panel_script.cmake)
endfunction()

# A test that fails when a tracked C++ file differs from what .clang-format makes of it.
function(orvo_add_format_check)
    find_program(CLANG_FORMAT clang-format REQUIRED)
    add_test(NAME format
        COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT} -DROOT=${PROJECT_SOURCE_DIR}
                -P ${PROJECT_SOURCE_DIR}/cmake/check_format.cmake)
endfunction()

# orvo_add_fuzzer(<name> SOURCES <files...> [LIBS <targets...>] [COMPONENTS <deliverables...>])
# Builds the libFuzzer executable <name>_fuzzer (clang only) and a CTest test, <name>_fuzzer.corpus
# with the label fuzz, that runs it once over every input of fuzz/corpus/<name>/ without mutating
# any, so an input that once passed and fails now fails the test. COMPONENTS are built first and
# found through ORVO_<DELIVERABLE>, as for component tests.
function(orvo_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;COMPONENTS" ${ARGN})
    set(target ${name}_fuzzer)
    add_executable(${target} ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} orvo::warnings)
    orvo_define_component_paths(${target} ${ARG_COMPONENTS})
    add_test(NAME ${target}.corpus
        COMMAND ${target} -runs=0 ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(${target}.corpus PROPERTIES LABELS fuzz)
    set_property(GLOBAL APPEND PROPERTY ORVO_FUZZERS ${target})
endfunction()

# A program of ours that loads the locator libraries (portalSwap, orvoif32, drvLocator,
# rtrLocator) by their Windows names: it is told the folder the build puts them in
# (ORVO_LOCATOR_FOLDER, for setDefaultLibraryPath) and they are built with it.
function(orvo_use_locator_libraries target)
    target_compile_definitions(${target} PRIVATE
        ORVO_LOCATOR_FOLDER="$<TARGET_FILE_DIR:portalSwap>")
    add_dependencies(${target} portalSwap orvoif32 drvLocator rtrLocator)
endfunction()

# orvo_record_folder_edges()
# Writes to folder_edges.txt of the build folder one "<from>><to>" line for each folder whose targets link a target of another folder,
# from the links of every target of the build, for check_layers.cmake. Test support, tests,
# benchmarks, fuzzers and the demo's scripts may use every layer and are left out: the folders
# testing, bench, fuzz and demo, every tests folder, and any target that links GoogleTest or
# Google Benchmark.
function(orvo_record_folder_edges)
    set(directories ${PROJECT_SOURCE_DIR})
    set(edges "")
    while(directories)
        list(POP_FRONT directories directory)
        get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${subdirectories})
        get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            _orvo_folder_of(${target} from)
            if(NOT from)
                continue()
            endif()
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
            else()
                get_target_property(links ${target} LINK_LIBRARIES)
            endif()
            if(NOT links)
                continue()
            endif()
            if(links MATCHES "GTest::|benchmark::")
                continue()
            endif()
            foreach(link IN LISTS links)
                if(NOT TARGET "${link}")
                    continue()
                endif()
                get_target_property(real ${link} ALIASED_TARGET)
                if(NOT real)
                    set(real ${link})
                endif()
                get_target_property(imported ${real} IMPORTED)
                if(imported)
                    continue()
                endif()
                _orvo_folder_of(${real} to)
                if(to AND NOT to STREQUAL from)
                    list(APPEND edges "${from}>${to}")
                endif()
            endforeach()
        endforeach()
    endwhile()
    list(REMOVE_DUPLICATES edges)
    list(SORT edges)
    list(JOIN edges "\n" text)
    file(WRITE ${PROJECT_BINARY_DIR}/folder_edges.txt "${text}\n")
endfunction()

# The folder of the source tree a target is defined in, relative to the root; empty for the
# folders of test support, tests, benchmarks, fuzzers and the demo's scripts.
function(_orvo_folder_of target out)
    get_target_property(directory ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${directory})
    if(folder MATCHES "^(testing|bench|fuzz|demo)(/|$)|(^|/)tests(/|$)" OR folder STREQUAL "")
        set(folder "")
    endif()
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# The layer test: the folder dependencies of this build against the layers, and the same with
# one deliberate wrong-way dependency and one cycle, each of which must fail it.
function(orvo_add_layer_check)
    set(edges ${PROJECT_BINARY_DIR}/folder_edges.txt)
    # Every target exists only once every folder has been read.
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orvo_record_folder_edges)
    set(check ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake)
    add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DEDGES=${edges} -P ${check})
    add_test(NAME layers.refuse_wrong_way
        COMMAND ${CMAKE_COMMAND} -DEDGES=${edges} "-DEXTRA=platform/win32>host/panel" -P ${check})
    set_tests_properties(layers.refuse_wrong_way PROPERTIES PASS_REGULAR_EXPRESSION
        "platform/win32 \\(layer platform\\) uses host/panel \\(layer host\\), a layer above it")
    add_test(NAME layers.refuse_cycle
        COMMAND ${CMAKE_COMMAND} -DEDGES=${edges} "-DEXTRA=facility/devices>facility/drivers" -P ${check})
    set_tests_properties(layers.refuse_cycle PROPERTIES PASS_REGULAR_EXPRESSION
        "depend on each other, round a cycle: .*facility/devices")
endfunction()
