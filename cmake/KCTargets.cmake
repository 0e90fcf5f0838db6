# kc_library(<folder> SOURCES ... [DEPS ...]) builds the library target kc_<folder>.
function(kc_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(kc_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(kc_${folder} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(kc_${folder} PRIVATE -Wall -Wextra)
  target_link_libraries(kc_${folder} PUBLIC ${ARG_DEPS})
endfunction()

# kc_ui_library(<folder> SOURCES ... [DEPS ...]) builds kc_<folder>_ui, the folder's widgets,
# beside a kc_<folder> that stays free of them.
function(kc_ui_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(kc_${folder}_ui STATIC ${ARG_SOURCES})
  target_include_directories(kc_${folder}_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(kc_${folder}_ui PRIVATE -Wall -Wextra)
  target_link_libraries(kc_${folder}_ui PUBLIC ${ARG_DEPS} Qt6::Widgets)
endfunction()

# kc_test(<folder> SOURCES ... [DEPS ...] [SCREEN <width>x<height>]) builds test_<folder> and
# registers each of its test cases with CTest, so a failure names its case and ctest -j spreads
# the cases. Every test program runs offscreen with its own config home and runtime folder, on
# Qt's 800x600 offscreen screen unless SCREEN asks for a larger one.
function(kc_test folder)
  cmake_parse_arguments(ARG "" "SCREEN" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${folder} ${ARG_SOURCES})
  target_compile_options(test_${folder} PRIVATE -Wall -Wextra)
  target_link_libraries(test_${folder} PRIVATE kc_testsupport ${ARG_DEPS})
  set(platform offscreen)
  if(ARG_SCREEN)
    string(REGEX MATCH "^([0-9]+)x([0-9]+)$" size "${ARG_SCREEN}")
    if(NOT size)
      message(FATAL_ERROR "kc_test(${folder}): SCREEN wants <width>x<height>, not ${ARG_SCREEN}")
    endif()
    set(screenFile ${CMAKE_CURRENT_BINARY_DIR}/offscreen-${folder}.json)
    file(WRITE ${screenFile} "{\"screens\": [{\"name\": \"OffscreenScreen\", \"x\": 0, \"y\": 0, "
      "\"width\": ${CMAKE_MATCH_1}, \"height\": ${CMAKE_MATCH_2}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, "
      "\"dpr\": 1}]}\n")
    set(platform "offscreen:configfile=${screenFile}")
  endif()
  # Parameterized cases are named by their index: printed values may hold addresses,
  # which would give a case another name in every run.
  gtest_discover_tests(test_${folder}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=${platform};KC_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp"
      TIMEOUT 600)
endfunction()
