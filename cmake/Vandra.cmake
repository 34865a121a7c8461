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

# vandra_tests(<test target> [PAM] [LINKS libs...])
# One GoogleTest program from tests/*.cpp; every test runs under CTest with
# VANDRA_HOME pointing at a scratch folder of the build tree.
# With PAM the program is made of tests/pam/*.cpp instead and its tests run
# under pam_wrapper (package libpam-wrapper): PAM then reads the service
# "vandra" from test-pam/ of the build tree, where pam_matrix checks the
# accounts of test-pam/passdb ("user:password:vandra" lines; the tests find
# the folder as VANDRA_TEST_PAM_DIR). Without pam_wrapper it is not built.
function(vandra_tests target)
  cmake_parse_arguments(ARG "PAM" "" "LINKS" ${ARGN})
  set(dir tests)
  if(ARG_PAM)
    set(dir tests/pam)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(ARG_PAM)
    find_library(PAM_WRAPPER_LIBRARY pam_wrapper)
    find_file(PAM_MATRIX_MODULE pam_matrix.so
              PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pam_wrapper /usr/lib/pam_wrapper NO_DEFAULT_PATH)
    if(NOT PAM_WRAPPER_LIBRARY OR NOT PAM_MATRIX_MODULE)
      message(WARNING "${target} is not built: it needs pam_wrapper (scripts/install-deps.sh)")
      return()
    endif()
    set(pam ${CMAKE_BINARY_DIR}/test-pam)
    file(WRITE ${pam}/passdb "root:root-secret:vandra\nalice:wonderland:vandra\nbob:builder-2:vandra\nnobody:nobody-secret:vandra\n")
    # "other" is the fallback PAM always reads; it checks the same accounts.
    foreach(service vandra other)
      file(WRITE ${pam}/${service} "auth required ${PAM_MATRIX_MODULE} passdb=${pam}/passdb\n"
                                   "account required ${PAM_MATRIX_MODULE} passdb=${pam}/passdb\n")
    endforeach()
    # Deep binding off and the link order check off: the sanitizer runtimes
    # must still come first and see every call.
    set(environment "LD_PRELOAD=${PAM_WRAPPER_LIBRARY}" PAM_WRAPPER=1 "PAM_WRAPPER_SERVICE_DIR=${pam}"
        PAM_WRAPPER_DISABLE_DEEPBIND=1)
  endif()
  add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/cmake/VandraTestMain.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/platform/libzrk/testsupport)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock Threads::Threads)
  set(home ${CMAKE_BINARY_DIR}/test-home/${target})
  file(MAKE_DIRECTORY ${home})
  target_compile_definitions(${target} PRIVATE VANDRA_TEST_HOME="${home}"
    VANDRA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VANDRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VANDRA_TEST_PAM_DIR="${CMAKE_BINARY_DIR}/test-pam")
  if(ARG_PAM)
    # One CTest test for the whole program: test discovery cannot carry a
    # list of variables into each test's environment.
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}"
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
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
