# What each fuzz target does with an input, also replayed by tests/robustness: one library for
# both, defined by whichever comes first.
if(NOT TARGET fuzz_checks)
  add_library(fuzz_checks STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FuzzChecks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FuzzChecks.h
    ${CMAKE_CURRENT_LIST_DIR}/ScriptedServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptedServer.h
  )
  target_link_libraries(fuzz_checks PUBLIC features)
endif()
