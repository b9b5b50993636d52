# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): prints why each test of this run was
# skipped, as the test noted it in the folder NOTES (tests/common/SkipNotes.cpp), so that ctest's
# own output gives the reason and not only "(Skipped)".
#   cmake -DNOTES=FOLDER -P SkippedTests.cmake
file(GLOB notes LIST_DIRECTORIES false "${NOTES}/*.txt")
if(notes)
  list(SORT notes)
  set(text "Why they were skipped:")
  foreach(note IN LISTS notes)
    file(READ "${note}" line)
    string(STRIP "${line}" line)
    string(APPEND text "\n\t  ${line}")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${text}")
endif()
