include(GoogleTest)

# nuvik_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; each of its tests becomes a CTest entry so `ctest -j` spreads them.
# Tests that share an expensive fixture (a private database server) pass SINGLE so the
# whole program is one CTest entry and the fixture starts once.
function(nuvik_add_test name)
  cmake_parse_arguments(T "SINGLE" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock nuvik_testmain)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  if(T_SINGLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# nuvik_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(nuvik_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endfunction()
