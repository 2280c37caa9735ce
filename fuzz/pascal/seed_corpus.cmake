# Writes the seed corpus of the script engine's fuzzers: the program of every golden case under CASES,
# cut before its first "===" section as the golden test cuts it, into OUT as <feature>_<case>.pas.
# Seeds are overwritten, not cleared, so that what a fuzzer added to OUT stays.
#   cmake -DCASES=<tests/pascal/cases> -DOUT=<folder> -P seed_corpus.cmake
file(MAKE_DIRECTORY "${OUT}")
file(GLOB_RECURSE cases RELATIVE "${CASES}" "${CASES}/*.pas")
foreach(case IN LISTS cases)
    file(READ "${CASES}/${case}" text)
    string(FIND "${text}" "\n=== " cut)
    if(NOT cut EQUAL -1)
        math(EXPR cut "${cut} + 1")
        string(SUBSTRING "${text}" 0 ${cut} text)
    endif()
    string(REPLACE "/" "_" name "${case}")
    file(WRITE "${OUT}/${name}" "${text}")
endforeach()
