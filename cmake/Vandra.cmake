# Build conventions shared by every layer: warnings, sanitizers and the
# library / test / benchmark layout (sources at the top of a layer's folder,
# tests in tests/, benchmarks in bench/).

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# Start-up cost: every vandra run binds the symbols of our shared libraries
# before main(). Calls inside a library go straight to its own functions
# (-fno-semantic-interposition, -Bsymbolic-functions: nothing interposes
# them, and vtables then need no symbol look-up), the inline functions and
# template instances each library compiles stay its own (-fvisibility-
# inlines-hidden: no process-wide binding of thousands of weak symbols), and
# a library is recorded as needed only when something of it is used.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden> -fno-semantic-interposition)
add_link_options(LINKER:-O1 LINKER:--as-needed)
set(CMAKE_SHARED_LINKER_FLAGS "${CMAKE_SHARED_LINKER_FLAGS} -Wl,-Bsymbolic-functions")

if(VANDRA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(VANDRA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VANDRA_SANITIZE STREQUAL "none")
  message(FATAL_ERROR "VANDRA_SANITIZE must be none, address or thread")
endif()

# The default build is optimised with line tables (-g1): backtraces, perf
# and sanitizer reports name every function, file and line, and the
# libraries compile in three quarters of the time of full debug information
# (-g), which is mostly the tracking of variables a debugger would show. A
# developer who steps through the code builds with CMAKE_BUILD_TYPE=Debug.
# A sanitizer build exists to run the tests: -O1 keeps every report's stack
# readable and compiles in about a third of the time of -O2, which matters
# most under UBSan's instrumentation.
if(VANDRA_SANITIZE STREQUAL "none")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
else()
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()

# Test programs need no optimisation and little debug information: their
# GoogleTest-heavy sources are mostly the code of the test macros, which -O0
# compiles in about 60 % of the time of -O1 (and of -Og under a sanitizer,
# whose instrumentation the optimiser otherwise works through); the time of
# a test is spent in the libraries it tests, which keep their flags. A
# developer who steps through a test sets -DVANDRA_TEST_FLAGS="-O0 -g".
set(VANDRA_TEST_FLAGS "-O0 -g1" CACHE STRING "Extra compile flags of the test programs (after the build type's)")

# Unity builds: the sources of a library or program are compiled eight at a
# time, which halves the compile time of the libraries. It also makes two
# file-local helpers of the same name in one target a build error: such a
# helper is a decision made twice and belongs in one place. Test programs
# are compiled VANDRA_TEST_UNITY_BATCH_SIZE test files at a time
# (vandra_test_program).
option(VANDRA_UNITY_BUILD "Compile libraries and programs as unity builds" ON)
set(CMAKE_UNITY_BUILD ${VANDRA_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
set(VANDRA_TEST_UNITY_BATCH_SIZE 8 CACHE STRING "Test files compiled together in one unity batch")

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# vandra_build_tool(<target>)
# A program the build itself runs (a generator): never built with a
# sanitizer, whose reports about uninstrumented libraries would stop the build.
function(vandra_build_tool target)
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wno-unused-parameter" LINK_OPTIONS "")
endfunction()

# vandra_late_library(<target> <include dirs...>)
# A library the process loads on first use (ZRK_SharedLibrary): an interface
# target that gives its headers and the loader, never the library itself.
function(vandra_late_library target)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${ARGN})
  target_link_libraries(${target} INTERFACE ${CMAKE_DL_LIBS})
endfunction()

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

# vandra_folder(<library> <folder> [MOC] [USES folders...] [LINKS libraries...] [LIBS libraries...])
# One folder of a library built from one folder per concern (libwpq,
# libwpqg): the OBJECT library <library>_<folder> of the folder's sources. It
# links the folders of USES (of the same library; what they use comes with
# them) and LINKS publicly, the third-party LIBS that only its sources use
# privately. Its headers are reachable as "folder/X.h" only through that link:
# the folder has an include root of its own in the build tree
# (include/<folder>/<folder> is a link to the source folder), so an include
# against the layering fails to build and a cycle between folders fails to
# configure. MOC runs Qt's moc on its sources. The folder is appended to the
# caller's list <library>_folders; vandra_folder_manifest records the list.
function(vandra_folder library folder)
  cmake_parse_arguments(ARG "MOC" "" "USES;LINKS;LIBS" ${ARGN})
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${library}_${folder} OBJECT ${sources})
  target_include_directories(${library}_${folder} PUBLIC ${root})
  set(uses ${ARG_USES})
  list(TRANSFORM uses PREPEND ${library}_)
  target_link_libraries(${library}_${folder} PUBLIC ${ARG_LINKS} ${uses} PRIVATE ${ARG_LIBS})
  if(ARG_MOC)
    set_target_properties(${library}_${folder} PROPERTIES AUTOMOC ON)
  endif()
  set_property(GLOBAL PROPERTY VANDRA_FOLDER_USES_${library}_${folder} "${ARG_USES}")
  # The libraries of this tree it links (third-party ones are imported
  # targets), for the manifest.
  set(links)
  foreach(link ${ARG_LINKS})
    if(TARGET ${link})
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        list(APPEND links lib${link})
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY VANDRA_FOLDER_LINKS_${library}_${folder} "${links}")
  set(${library}_folders ${${library}_folders} ${folder} PARENT_SCOPE)
endfunction()

# vandra_folder_manifest(<library> [NAME name] [OUTSIDE folders...])
# Writes layering/<library>.folders into the build tree: the library's source
# folder, its folders with the folders each may use and the libraries of this
# tree each links ("links <folder> libzrk ..."), and the folders beside them
# that are not part of the library (OUTSIDE: tests, build tools, data).
# The architecture test (scripts/check-architecture.py) compares it with the
# folder tables of docs/ARCHITECTURE.md and with the folders on disk. The
# table is "lib<library>'s folders", or "<name>'s folders" for a program's
# folders (NAME).
function(vandra_folder_manifest library)
  cmake_parse_arguments(ARG "" "NAME" "OUTSIDE" ${ARGN})
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(text "source ${source}\n")
  if(ARG_NAME)
    string(APPEND text "name ${ARG_NAME}\n")
  endif()
  foreach(folder ${${library}_folders})
    get_property(uses GLOBAL PROPERTY VANDRA_FOLDER_USES_${library}_${folder})
    string(REPLACE ";" " " uses "${uses}")
    string(APPEND text "folder ${folder} ${uses}\n")
    get_property(links GLOBAL PROPERTY VANDRA_FOLDER_LINKS_${library}_${folder})
    if(links)
      string(REPLACE ";" " " links "${links}")
      string(APPEND text "links ${folder} ${links}\n")
    endif()
  endforeach()
  foreach(folder ${ARG_OUTSIDE})
    string(APPEND text "outside ${folder}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layering/${library}.folders "${text}")
endfunction()

# vandra_layering_probe(<library> <name> <folder> [REFUSED header])
# The test Layering.<name>: builds tests/layering/<name>.cpp as a source of
# <folder>. With REFUSED it passes only when the build fails because that
# header is out of the folder's reach (an include against the layering);
# without it the probe must build (the control case). The probe is built by
# its test alone.
function(vandra_layering_probe library name folder)
  cmake_parse_arguments(ARG "" "REFUSED" "" ${ARGN})
  add_library(${library}_probe_${name} OBJECT EXCLUDE_FROM_ALL tests/layering/${name}.cpp)
  set_target_properties(${library}_probe_${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${library}_probe_${name} PRIVATE ${library}_${folder})
  add_test(NAME Layering.${name} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${library}_probe_${name})
  set_tests_properties(Layering.${name} PROPERTIES LABELS "${library};layering")
  if(ARG_REFUSED)
    set_tests_properties(Layering.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${ARG_REFUSED}: No such file or directory")
  endif()
endfunction()

# main() of every test program, compiled once for all of them.
function(vandra_test_main)
  if(TARGET vandra_test_main)
    return()
  endif()
  add_library(vandra_test_main OBJECT ${PROJECT_SOURCE_DIR}/cmake/VandraTestMain.cpp)
  set_target_properties(vandra_test_main PROPERTIES UNITY_BUILD OFF)
  target_compile_definitions(vandra_test_main PRIVATE VANDRA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VANDRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_libraries(vandra_test_main PUBLIC GTest::gtest)
  separate_arguments(flags UNIX_COMMAND "${VANDRA_TEST_FLAGS}")
  target_compile_options(vandra_test_main PRIVATE ${flags})
endfunction()

# vandra_tests(<target> [PAM] [DIR folder] [LINKS libs...] [LABELS labels...]
#              [INCLUDES folders...] [CONCURRENCY files...] [SUPPORT files...])
# One GoogleTest program from DIR/*.cpp (DIR is relative to the current
# folder, "tests" when not given). Every test it holds runs under CTest with
# the labels LABELS (the target's name without "_tests" when not given) and
# VANDRA_HOME pointing at the scratch folder test-home/<target> of the build
# tree.
#
# CONCURRENCY names the files of DIR whose tests run threads. They go into a
# second program, <target> with "_tests" replaced by "_concurrency_tests",
# whose tests carry the label "concurrency" as well: the ThreadSanitizer run
# builds only those programs (target concurrency_tests) and runs only that
# label. Every test program is also part of the target all_tests.
#
# SUPPORT names files of DIR that hold no tests but helpers of both programs;
# they are compiled once, into <target> with "_tests" replaced by
# "_test_support".
#
# With PAM the program is made of tests/pam/*.cpp (unless DIR says otherwise)
# and runs as one CTest test, labelled "pam" as well, under pam_wrapper (package libpam-wrapper): PAM
# then reads the service "vandra" from test-pam/ of the build tree, where
# pam_matrix checks the accounts of test-pam/passdb ("user:password:vandra"
# lines; the tests find the folder as VANDRA_TEST_PAM_DIR) and the headers of
# tests/. Without pam_wrapper it is not built.
function(vandra_tests target)
  cmake_parse_arguments(ARG "PAM" "DIR" "LINKS;LABELS;INCLUDES;CONCURRENCY;SUPPORT" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR tests)
    if(ARG_PAM)
      set(ARG_DIR tests/pam)
    endif()
  endif()
  if(NOT ARG_LABELS)
    string(REGEX REPLACE "_tests$" "" ARG_LABELS ${target})
  endif()
  if(ARG_PAM)
    list(APPEND ARG_LABELS pam)
    vandra_pam_environment(environment)
    if(NOT environment)
      message(WARNING "${target} is not built: it needs pam_wrapper (scripts/install-deps.sh)")
      return()
    endif()
    # They share the fixtures of the layer's other tests.
    list(APPEND ARG_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(kind CONCURRENCY SUPPORT)
    set(${kind})
    foreach(file ${ARG_${kind}})
      if(NOT EXISTS ${dir}/${file})
        message(FATAL_ERROR "vandra_tests(${target}): ${kind} names ${file}, which is not in ${dir}")
      endif()
      list(APPEND ${kind} ${dir}/${file})
    endforeach()
    list(REMOVE_ITEM sources ${${kind}})
  endforeach()
  set(threaded ${CONCURRENCY})
  string(REGEX REPLACE "_tests$" "" base ${target})
  if(SUPPORT)
    add_library(${base}_test_support OBJECT ${SUPPORT})
    set_target_properties(${base}_test_support PROPERTIES UNITY_BUILD OFF)
    target_include_directories(${base}_test_support PRIVATE ${dir} ${ARG_INCLUDES}
      ${PROJECT_SOURCE_DIR}/platform/libzrk/testsupport)
    target_link_libraries(${base}_test_support PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
    separate_arguments(flags UNIX_COMMAND "${VANDRA_TEST_FLAGS}")
    target_compile_options(${base}_test_support PRIVATE ${flags})
    list(APPEND ARG_LINKS ${base}_test_support)
  endif()
  vandra_test_program(${target} "${sources}" "${ARG_LABELS}")
  vandra_test_program(${base}_concurrency_tests "${threaded}" "${ARG_LABELS};concurrency")
endfunction()

# The environment of the PAM tests (empty without pam_wrapper) in <out>, after
# writing their accounts and services into test-pam/ of the build tree.
function(vandra_pam_environment out)
  find_library(PAM_WRAPPER_LIBRARY pam_wrapper)
  find_file(PAM_MATRIX_MODULE pam_matrix.so
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pam_wrapper /usr/lib/pam_wrapper NO_DEFAULT_PATH)
  if(NOT PAM_WRAPPER_LIBRARY OR NOT PAM_MATRIX_MODULE)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(pam ${CMAKE_BINARY_DIR}/test-pam)
  file(WRITE ${pam}/passdb "root:root-secret:vandra\nalice:wonderland:vandra\nbob:builder-2:vandra\nnobody:nobody-secret:vandra\n")
  # "other" is the fallback PAM always reads; it checks the same accounts.
  foreach(service vandra other)
    file(WRITE ${pam}/${service} "auth required ${PAM_MATRIX_MODULE} passdb=${pam}/passdb\n"
                                 "account required ${PAM_MATRIX_MODULE} passdb=${pam}/passdb\n")
  endforeach()
  # Deep binding off: the sanitizer runtimes must still come first and see
  # every call. (pam_wrapper 1.1.4 reads the switch under the uid_wrapper
  # name; later releases under their own.)
  set(${out} "LD_PRELOAD=${PAM_WRAPPER_LIBRARY}" PAM_WRAPPER=1 "PAM_WRAPPER_SERVICE_DIR=${pam}"
      PAM_WRAPPER_DISABLE_DEEPBIND=1 UID_WRAPPER_DISABLE_DEEPBIND=1 PARENT_SCOPE)
endfunction()

# One test program of vandra_tests (nothing when sources is empty); reads the
# caller's ARG_ variables (and its environment when ARG_PAM).
function(vandra_test_program target sources labels)
  if(NOT sources)
    return()
  endif()
  vandra_test_main()
  add_executable(${target} ${sources})
  # Test files are compiled in batches too (each batch parses GoogleTest and
  # GoogleMock once): their file-local helpers and fixtures therefore have
  # names unique within the program, and a macro a file defines is #undef'd
  # at its end.
  # GCC warns of a test fixture in an unnamed namespace as the base of its
  # tests when the file is not the one compiled (subobject-linkage): in a
  # batch no test file is; each is still one file's own fixture.
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${VANDRA_TEST_UNITY_BATCH_SIZE})
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR} ${ARG_INCLUDES}
    ${PROJECT_SOURCE_DIR}/platform/libzrk/testsupport)
  target_link_libraries(${target} PRIVATE vandra_test_main ${ARG_LINKS} GTest::gtest GTest::gmock Threads::Threads)
  separate_arguments(flags UNIX_COMMAND "${VANDRA_TEST_FLAGS}")
  target_compile_options(${target} PRIVATE ${flags})
  target_compile_definitions(${target} PRIVATE VANDRA_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VANDRA_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}" VANDRA_TEST_PAM_DIR="${CMAKE_BINARY_DIR}/test-pam")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-home/${target})
  if(ARG_PAM)
    # One CTest test for the whole program: test discovery cannot carry a
    # list of variables into each test's environment.
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}" LABELS "${labels}"
                         ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::verify_asan_link_order=0")
  else()
    # Discovered tests get their labels from a script CTest reads after the
    # list of the program's tests (a list does not pass through PROPERTIES).
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_TESTS)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
    file(WRITE ${script} "if(${target}_TESTS)\n"
      "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
  set_property(GLOBAL APPEND PROPERTY VANDRA_TEST_TARGETS ${target})
  if(labels MATCHES "concurrency")
    set_property(GLOBAL APPEND PROPERTY VANDRA_CONCURRENCY_TEST_TARGETS ${target})
  endif()
endfunction()

# vandra_hidpi_screenshots(<name> <program> <gtest filter> <labels...>)
# The test GuiScreenshots2x.<name>: the GUI tests of <program> that the filter
# picks, again on a screen of device pixel ratio 2, saving their screenshots
# with the suffix @2x, in a scratch home of their own (test-home/<name>_2x),
# since the same tests may run at ratio 1 at the same time. Besides <labels>
# it carries "hidpi": it is there for its screenshots, which are looked at
# from the plain build, so the sanitizer runs leave it out.
function(vandra_hidpi_screenshots name program filter)
  set(home ${CMAKE_BINARY_DIR}/test-home/${name}_2x)
  file(MAKE_DIRECTORY ${home})
  add_test(NAME GuiScreenshots2x.${name} COMMAND ${program} --gtest_filter=${filter})
  set_tests_properties(GuiScreenshots2x.${name} PROPERTIES LABELS "${ARGN};hidpi" ENVIRONMENT
    "WPQG_DPR=2;WPQG_SHOT_SUFFIX=@2x;VANDRA_HOME=${home}")
endfunction()

# The targets all_tests (every test program and what its tests run) and
# concurrency_tests (the programs of the "concurrency" label); called once
# every layer is added.
function(vandra_test_targets)
  get_property(all GLOBAL PROPERTY VANDRA_TEST_TARGETS)
  get_property(threaded GLOBAL PROPERTY VANDRA_CONCURRENCY_TEST_TARGETS)
  add_custom_target(all_tests)
  add_custom_target(concurrency_tests)
  if(all)
    add_dependencies(all_tests ${all})
  endif()
  if(threaded)
    add_dependencies(concurrency_tests ${threaded})
  endif()
endfunction()

# vandra_benchmarks([LINKS libs...])
# One program per bench/*.cpp (in bench/ of the build tree); benchmarks are
# run for their figures by hand or by the scripts/bench-*.sh that drive them.
# CTest runs each once at a small size (vandra_bench_test), so that they keep
# running to their end.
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

# vandra_bench_test(TARGET NAME [TREE] [TIMEOUT s] [LABEL label] ARGS args...)
# The test Bench.<NAME>: the benchmark TARGET run once at a small size with
# ARGS, labelled "bench" (and LABEL). With TREE the small generated tree
# (2,000 files in 100 folders, ${VANDRA_BENCH_TREE}) is made first; ARGS may
# name it. A machine of fewer than four cores runs them as any other test.
set(VANDRA_BENCH_TREE ${CMAKE_BINARY_DIR}/test-home/bench-tree)
function(vandra_bench_test target name)
  cmake_parse_arguments(ARG "TREE" "TIMEOUT;LABEL" "ARGS" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME Bench.${name} COMMAND ${target} ${ARG_ARGS})
  set_tests_properties(Bench.${name} PROPERTIES LABELS "bench;${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT})
  if(ARG_TREE)
    set_tests_properties(Bench.${name} PROPERTIES FIXTURES_REQUIRED bench_tree)
    # Tests belong to their folder: one folder makes the tree for all.
    get_property(made GLOBAL PROPERTY VANDRA_BENCH_TREE_MADE)
    if(NOT made)
      set_property(GLOBAL PROPERTY VANDRA_BENCH_TREE_MADE 1)
      get_filename_component(parent ${VANDRA_BENCH_TREE} DIRECTORY)
      add_test(NAME Bench.SmallTree
               COMMAND sh -c "rm -rf '${VANDRA_BENCH_TREE}' && mkdir -p '${parent}' && \
python3 '${PROJECT_SOURCE_DIR}/scripts/gen-tree.py' '${VANDRA_BENCH_TREE}' --files 2000 --dirs 100")
      set_tests_properties(Bench.SmallTree PROPERTIES LABELS bench FIXTURES_SETUP bench_tree)
    endif()
  endif()
endfunction()
