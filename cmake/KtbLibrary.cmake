# Test support shared by every test program (tests/support/): scratch directories and raw
# file helpers on plain POSIX calls, never on the code under test. The fuzz harnesses build
# their scratch nodes and seeds with it too.
if((KTB_TESTS OR KTB_FUZZ) AND NOT TARGET ktb_testsupport)
  file(GLOB ktb_testsupport_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  add_library(ktb_testsupport STATIC ${ktb_testsupport_srcs})
  target_include_directories(ktb_testsupport PUBLIC ${PROJECT_SOURCE_DIR})
endif()

# ktb_library(NAME <lib> [DIR <folder>] [SOURCES_GLOB <glob>] DEPS <libs...>)
# One static library per subsystem folder; its public headers sit at the folder's top
# and are included as "<folder>/<header>.h". Tests in <folder>/tests/*_test.cpp form one
# test program per library, registered with CTest; a folder's own tests/support/*.cpp
# and the shared ktb_testsupport are linked into it.
function(ktb_library name)
  cmake_parse_arguments(K "" "SOURCES_GLOB;TESTS_GLOB" "DEPS;TEST_DEPS" ${ARGN})
  if(NOT K_SOURCES_GLOB)
    set(K_SOURCES_GLOB "*.cpp")
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_SOURCES_GLOB})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${K_DEPS})
  else()
    # A subsystem whose code has not landed yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${K_DEPS})
  endif()
  if(KTB_TESTS)
    if(NOT K_TESTS_GLOB)
      set(K_TESTS_GLOB "tests/*_test.cpp")
    endif()
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${K_TESTS_GLOB})
    file(GLOB tsupport CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
    if(tsrcs)
      add_executable(${name}_tests ${tsrcs} ${tsupport})
      target_link_libraries(${name}_tests PRIVATE ${name} ${K_TEST_DEPS} ktb_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${name}_tests PRIVATE KTB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
    endif()
  endif()
endfunction()
