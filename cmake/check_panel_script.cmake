# Runs orvo-host headless with SCRIPT on its standard input and fails unless its standard output
# is exactly the content of EXPECTED. HOST is the program; ARGS its arguments (a list). With
# CONFIG, the host runs on a fresh copy of that configuration folder, made in WORK, without the
# devices' state a host run there may have left (each system's data folder).
if(CONFIG)
    file(REMOVE_RECURSE ${WORK})
    file(COPY ${CONFIG}/ DESTINATION ${WORK})
    file(GLOB state_folders LIST_DIRECTORIES true ${WORK}/*/data)
    if(state_folders)
        file(REMOVE_RECURSE ${state_folders})
    endif()
    list(APPEND ARGS --config ${WORK})
endif()
execute_process(
    COMMAND ${HOST} ${ARGS} --headless
    INPUT_FILE ${SCRIPT}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
file(READ ${EXPECTED} expected)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "orvo-host ended with ${result}:\n${errors}")
endif()
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${SCRIPT}: the answers differ from ${EXPECTED}.\n"
                        "--- expected\n${expected}--- answered\n${output}--- debug output\n${errors}")
endif()
