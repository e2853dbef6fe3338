find_package(GTest REQUIRED)
include(GoogleTest)

# lumora_add_test(NAME SOURCES... [LIBS libs...] [LABELS labels...])
# Builds one test program and registers it with CTest. Tests labelled "gui"
# run under xvfb-run through the test script; the rest need no display.
# A test may exit with 77 to report itself skipped (missing tool or corpus).
# Under the sanitizer build, allocations that system libraries keep for the
# life of the process are not reported as leaks (tests/lsan_third_party.supp).
function(lumora_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} lumora_test_support GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "LUMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUMORA_BUILD_DIR=${CMAKE_BINARY_DIR};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan_third_party.supp")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
