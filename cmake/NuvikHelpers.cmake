include(GoogleTest)

# nuvik_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; each of its tests becomes a CTest entry so `ctest -j` spreads them.
# Tests that share an expensive fixture (a private database server) pass SINGLE so the
# whole program is one CTest entry and the fixture starts once. Tests of what a person does with
# the program pass DESKTOP: each CTest entry then runs on a desktop of its own (an X server with a
# window manager, started by the test program, tests/support/TestDesktop.h); all others run on
# Qt's offscreen platform. A test program of the running program (nuvik_program) is always one.
function(nuvik_add_test name)
  cmake_parse_arguments(T "SINGLE;DESKTOP" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock nuvik_testmain)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
    # A test at the desk that waits for a window that never comes should not hold CI for long.
    if(T_DESKTOP OR "nuvik_program" IN_LIST T_LIBS)
      set(T_TIMEOUT 240)
    endif()
  endif()
  # The running program (tests/support/RunningProgram.h) is always used on a desktop.
  if(T_DESKTOP OR "nuvik_program" IN_LIST T_LIBS)
    set(T_ENVIRONMENT "NUVIK_TEST_DESKTOP=1")
  else()
    set(T_ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(T_SINGLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()

# nuvik_add_bench(<name> SOURCES <files...> LIBS <targets...>)
function(nuvik_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endfunction()
