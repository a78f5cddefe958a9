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

# orvo_add_component(<deliverable> SOURCES <files...> [LIBS <targets...>])
# Builds the component library a panel host loads: a MODULE named exactly after the deliverable,
# linking the framework, with every symbol hidden except load_orvo_client_script.
function(orvo_add_component name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${name} PRIVATE orvo::framework ${ARG_LIBS} orvo::warnings)
    # Hidden visibility does not reach the standard library's own templates; the map does.
    target_link_options(${name} PRIVATE -Wl,--no-undefined
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/component.map)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/component.map)
endfunction()

# orvo_add_test(<name> SOURCES <files...> [LIBS <targets...>])
# Builds one GoogleTest executable and registers each of its tests with CTest.
function(orvo_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main orvo::warnings)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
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

# A test that fails when a tracked C++ file differs from what .clang-format makes of it.
function(orvo_add_format_check)
    find_program(CLANG_FORMAT clang-format REQUIRED)
    add_test(NAME format
        COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${CLANG_FORMAT} -DROOT=${PROJECT_SOURCE_DIR}
                -P ${PROJECT_SOURCE_DIR}/cmake/check_format.cmake)
endfunction()
