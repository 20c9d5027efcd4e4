# Runs PROGRAM with INPUT on standard input and checks that it exits with
# status 0 and that its standard output is exactly the content of EXPECTED.
#   cmake -DPROGRAM=... -DINPUT=case.in -DEXPECTED=case.out -P run_transcript.cmake
foreach(var PROGRAM INPUT EXPECTED)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_transcript: ${var} is not set")
    endif()
endforeach()

execute_process(
    COMMAND ${PROGRAM}
    INPUT_FILE ${INPUT}
    OUTPUT_VARIABLE actual
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)

# Plain message() prints the transcripts unwrapped, so they can be compared.
set(failed FALSE)
if(NOT status STREQUAL "0")
    message("exit status ${status}, expected 0\n${errors}")
    set(failed TRUE)
endif()
if(NOT actual STREQUAL expected)
    message("standard output differs from ${EXPECTED}\n"
        "--- expected ---\n${expected}\n--- actual ---\n${actual}\n--- end ---")
    set(failed TRUE)
endif()
if(failed)
    message(FATAL_ERROR "transcript ${INPUT} failed")
endif()
