# cmake -DCLANG_FORMAT=<exe> -DROOT=<source dir> -P check_format.cmake
# Runs clang-format in dry-run mode on every tracked C++ file; any change it would make fails.
execute_process(COMMAND git ls-files -- "*.h" "*.cpp"
    WORKING_DIRECTORY ${ROOT} OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    # Not a git checkout (an exported tarball): check every source below the root instead.
    file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.cpp)
    list(FILTER files EXCLUDE REGEX "^build")
else()
    string(REGEX MATCHALL "[^\n]+" files "${files}")
endif()
if(NOT files)
    return()
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
    WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "clang-format would change the files above; run ./orvo format")
endif()
