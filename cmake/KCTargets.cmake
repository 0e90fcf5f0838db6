# kc_library(<folder> SOURCES ... [DEPS ...]) builds the library target kc_<folder>.
function(kc_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(kc_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(kc_${folder} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(kc_${folder} PRIVATE -Wall -Wextra)
  target_link_libraries(kc_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# kc_test(<folder> SOURCES ... [DEPS ...]) builds test_<folder> and registers it with CTest.
# Every test program runs offscreen with its own config home and runtime folder.
function(kc_test folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${folder} ${ARG_SOURCES})
  target_compile_options(test_${folder} PRIVATE -Wall -Wextra)
  target_link_libraries(test_${folder} PRIVATE kc_testsupport ${ARG_DEPS})
  add_test(NAME test_${folder} COMMAND test_${folder})
  set_tests_properties(test_${folder} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KC_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
    TIMEOUT 900)
endfunction()
