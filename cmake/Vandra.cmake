# Build conventions shared by every layer: warnings, sanitizers and the
# library / test / benchmark layout (sources at the top of a layer's folder,
# tests in tests/, benchmarks in bench/).

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(VANDRA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VANDRA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VANDRA_SANITIZE STREQUAL "none")
  message(FATAL_ERROR "VANDRA_SANITIZE must be none, address or thread")
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# vandra_library(<target> <output name> [LINKS libs...])
# A shared library from every .cpp at the top of the current folder.
function(vandra_library target output)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${target} SHARED ${sources})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# vandra_tests(<test target> [LINKS libs...])
# One GoogleTest program from tests/*.cpp; every test runs under CTest with
# VANDRA_HOME pointing at a scratch folder of the build tree.
function(vandra_tests target)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/cmake/VandraTestMain.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/platform/libzrk/testsupport)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock Threads::Threads)
  set(home ${CMAKE_BINARY_DIR}/test-home/${target})
  file(MAKE_DIRECTORY ${home})
  target_compile_definitions(${target} PRIVATE VANDRA_TEST_HOME="${home}"
    VANDRA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VANDRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
endfunction()

# vandra_benchmarks([LINKS libs...])
# One program per bench/*.cpp; benchmarks are run by hand or by scripts/bench.sh, never by CTest.
function(vandra_benchmarks)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  if(NOT VANDRA_BUILD_BENCHMARKS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS} Threads::Threads)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endfunction()
