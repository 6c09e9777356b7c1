# Shared settings for every kavio target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

set(KAVIO_DATA_SOURCE_DIR ${CMAKE_SOURCE_DIR}/data)

# Debug information as line tables (-g1): the stacks written with errors come
# from the dynamic symbol table (-rdynamic below), debuggers and sanitizer
# reports still get files and lines, and the compiler and linker do a
# fraction of the work full debug information costs (types and variables
# of every Qt template in every object file).
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
set(CMAKE_CXX_FLAGS_DEBUG "-g1")

# mold links the test programs several times faster than the default linker
# (each links most of the libraries); scripts/install-deps.sh installs it.
find_program(KAVIO_MOLD ld.mold)
if(KAVIO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Precompiled headers: the Qt and standard headers nearly every file includes.
# Named with angle brackets, so the generated header holds no absolute path
# and the precompiled header of a clone in another folder comes from the
# compiler cache too.
set(KAVIO_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
  <QtCore/QHash> <QtCore/QList> <QtCore/QObject> <QtCore/QPointer> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QTimer> <QtCore/QVariant> <QtGui/QColor> <QtGui/QImage>
  <QtGui/QPainter> <algorithm> <atomic> <cstdint> <functional> <map> <memory> <mutex>
  <optional> <string> <unordered_map> <utility> <vector>)

if(KAVIO_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KAVIO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(KAVIO_SHARED_LIBS)
  set(KAVIO_LIBRARY_TYPE SHARED)
else()
  set(KAVIO_LIBRARY_TYPE STATIC)
endif()
# The debug sections of what we link are written compressed.
add_link_options(-Wl,--compress-debug-sections=zlib)

# Export our symbols to the dynamic table so the stacks written with errors
# name their functions.
add_link_options(-rdynamic)

# kavio_drop_nested_subsystems(<list> <subsystem> <root>): removes from the list
# the files below <root>/<other>/ for every subsystem <other> nested in
# <subsystem> (runtime/script inside runtime): each builds on its own.
function(kavio_drop_nested_subsystems var sub root)
  set(files ${${var}})
  foreach(other IN LISTS KAVIO_SUBSYSTEMS)
    string(FIND "${other}" "${sub}/" at)
    if(at EQUAL 0)
      list(FILTER files EXCLUDE REGEX "/${root}/${other}/")
    endif()
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# kavio_library(<subsystem> [PUBLIC ...] [PRIVATE ...]): a static library from
# every .cpp below src/<subsystem>, named kavio_<subsystem with / replaced by _>.
# PUBLIC lists what the headers other libraries include pull in, PRIVATE what
# only the library's own files include (foreign libraries such as exiv2, GIO
# and XCB stay there). DEPS is an older name for PUBLIC. scripts/check-layers.py
# holds the lists to the includes.
function(kavio_library sub)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC;PRIVATE" ${ARGN})
  set(public ${ARG_PUBLIC} ${ARG_DEPS})
  string(REPLACE "/" "_" name "kavio_${sub}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${sub}/*.cpp ${CMAKE_SOURCE_DIR}/src/${sub}/*.h)
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  kavio_drop_nested_subsystems(srcs ${sub} src)
  if(NOT srcs)
    # Nothing built in this subsystem yet: an interface target keeps the
    # dependents linking.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${public} ${ARG_PRIVATE})
    return()
  endif()
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${sub}/*.h)
  kavio_drop_nested_subsystems(hdrs ${sub} src)
  add_library(${name} ${KAVIO_LIBRARY_TYPE} ${srcs} ${hdrs})
  # No <name>_EXPORTS macro: every target then compiles with the same macros
  # and can use the shared precompiled header.
  set_target_properties(${name} PROPERTIES DEFINE_SYMBOL "")
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${public} PRIVATE ${ARG_PRIVATE})
  kavio_target_options(${name})
  set(KAVIO_LAST_LIBRARY ${name} PARENT_SCOPE)
endfunction()

function(kavio_target_options target)
  if(KAVIO_UNITY AND NOT target IN_LIST KAVIO_UNITY_OFF)
    # One compiler run per batch of files: what the files share (our headers,
    # the Qt templates they instantiate) is read and made once per batch.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KAVIO_UNITY_BATCH})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A batch includes its files, and GCC takes an included file's
      # anonymous-namespace types (test fixtures) for a header's.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KAVIO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # No absolute paths on the command line: a clone in another folder must hit
  # the compiler cache. Only DataPaths.cpp learns where the source tree is.
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(TARGET kavio_pch)
    target_precompile_headers(${target} REUSE_FROM kavio_pch)
  else()
    target_precompile_headers(${target} PRIVATE ${KAVIO_PCH_HEADERS})
  endif()
endfunction()

# kavio_shared_pch(): one precompiled header for every target of the build
# instead of one per target (each is some 180 MB). Clang refuses any
# difference in command-line macros, so under clang each target keeps its own.
function(kavio_shared_pch)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  # Some libraries come with -pthread (GLib), whose _REENTRANT the standard
  # headers test: every target compiles with it so that all match the header.
  add_compile_options(-pthread)
  add_link_options(-pthread)
  add_library(kavio_pch STATIC ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
  # Only Qt Core's macro: GCC refuses the header in a file that lacks a macro
  # the header was made with, and the lowest libraries use Core alone. The
  # other modules' macros, which such files do have, are not tested by the
  # precompiled headers.
  target_link_libraries(kavio_pch PUBLIC Qt6::Core)
  foreach(module Qt6::Gui Qt6::Widgets)
    get_target_property(module_includes ${module} INTERFACE_INCLUDE_DIRECTORIES)
    target_include_directories(kavio_pch SYSTEM PRIVATE ${module_includes})
  endforeach()
  target_compile_options(kavio_pch PRIVATE -Wall -Wextra)
  if(KAVIO_WERROR)
    target_compile_options(kavio_pch PRIVATE -Werror)
  endif()
  target_compile_definitions(kavio_pch PRIVATE QT_NO_KEYWORDS)
  target_precompile_headers(kavio_pch PRIVATE ${KAVIO_PCH_HEADERS})
endfunction()

# kavio_test(<name> SOURCES... DEPS... [LABELS ...] [LAUNCHER ...] [XCB]
# [ENVIRONMENT VAR=value...]): one GoogleTest executable; CTest gets one entry
# per test case (named Suite.Case), each run alone, or with KAVIO_TEST_SHARDS
# one per share of the cases (named <name>/<i>), through the LAUNCHER command
# when one is given, with the labels, a time limit and the environment: the
# shipped data and Qt's offscreen platform, or with XCB the X server, and
# the variables given.
# The program links its libraries together with their own dependencies,
# private ones included: a library's tests may include what it includes.
include(GoogleTest)

# kavio_linked_libraries(<var> <libraries> <all>): the libraries with those
# they link (for our own, kavio_*): one level below them, or with <all> as
# far down as they go.
function(kavio_linked_libraries var libs all)
  set(out ${libs})
  set(queue ${libs})
  while(queue)
    list(POP_FRONT queue dep)
    if(NOT TARGET ${dep} OR NOT dep MATCHES "^kavio_")
      continue()
    endif()
    get_target_property(type ${dep} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${dep} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(own ${dep} LINK_LIBRARIES)
    endif()
    foreach(lib IN LISTS own)
      if(lib AND NOT lib IN_LIST out)
        list(APPEND out ${lib})
        if(all)
          list(APPEND queue ${lib})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

function(kavio_test name)
  cmake_parse_arguments(ARG "XCB;FS_GUARD" "" "SOURCES;DEPS;LABELS;LAUNCHER;ENVIRONMENT" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  # FS_GUARD: the main thread's file-system guard linked in, watching
  # (tests/support/MainThreadFsCalls.h), where the build has it.
  if(ARG_FS_GUARD AND TARGET kavio_fsguard)
    list(APPEND ARG_DEPS kavio_fsguard)
    list(APPEND ARG_ENVIRONMENT "KAVIO_FS_GUARD=on")
  endif()
  # Shared libraries do not pass their private dependencies on to the link:
  # then every library below the named ones is collected, as far down as
  # they go.
  kavio_linked_libraries(deps "${ARG_DEPS}" "${KAVIO_SHARED_LIBS}")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${deps} GTest::gtest GTest::gmock kavio_testsupport)
  # A program that links the messages' library (kavio_core, however far
  # down) answers a message no test prepared for at once and fails on it,
  # in place of a modal dialog that nobody clicks.
  kavio_linked_libraries(all "${deps}" ON)
  if(kavio_core IN_LIST all)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/NoModalMessages.cpp)
  endif()
  kavio_target_options(${name})
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    # The test programs' own code (case macros, fixtures) needs no full
    # optimization: at -O1 it compiles about a quarter faster on a cold
    # build, and the libraries under test stay as users run them. -O1 keeps
    # __OPTIMIZE__, so the shared precompiled header still fits.
    target_compile_options(${name} PRIVATE -O1)
  endif()
  if(ARG_LAUNCHER)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
  endif()
  set(data "KAVIO_DATA_DIR=${KAVIO_DATA_SOURCE_DIR}")
  foreach(variable IN LISTS ARG_ENVIRONMENT)
    string(APPEND data ";${variable}")
  endforeach()
  if(KAVIO_TEST_SHARDS GREATER 0)
    # Entries <name>/<i>: GoogleTest runs every KAVIO_TEST_SHARDS-th case,
    # starting at i, in one process.
    math(EXPR last "${KAVIO_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(test ${name}/${shard})
      add_test(NAME ${test} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
      set(platform offscreen)
      if(ARG_XCB)
        set(platform xcb)
      endif()
      set_tests_properties(${test} PROPERTIES TIMEOUT 900 ENVIRONMENT
        "QT_QPA_PLATFORM=${platform};${data};GTEST_TOTAL_SHARDS=${KAVIO_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
      if(ARG_LABELS)
        set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}")
      endif()
      if(ARG_XCB)
        set_tests_properties(${test} PROPERTIES RESOURCE_LOCK xvfb)
      endif()
    endforeach()
  else()
    # Listing the cases runs the program once after each link; a loaded
    # machine or a sanitizer build may take a while to start it.
    gtest_discover_tests(${name} TEST_LIST ${name}_CASES DISCOVERY_TIMEOUT 120)
    # The discovery hands properties on as one flat list, which splits values
    # that are lists themselves (the environment, several labels): they are
    # set from a file of ours that CTest reads after the discovered cases.
    # Listing the cases needs no X server: the X cases fall back to offscreen.
    set(platform offscreen)
    if(ARG_XCB)
      set(platform "xcb\\;offscreen")
    endif()
    set(props "ENVIRONMENT [==[QT_QPA_PLATFORM=${platform};${data}]==] TIMEOUT 600")
    if(ARG_LABELS)
      string(APPEND props " LABELS [==[${ARG_LABELS}]==]")
    endif()
    if(ARG_XCB)
      # xvfb-run -a picks its display by looking for a free one: two started
      # at once may pick the same. Cases with a server of their own run one
      # by one.
      string(APPEND props " RESOURCE_LOCK xvfb")
    endif()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(CONFIGURE OUTPUT ${file} @ONLY CONTENT
      "if(DEFINED ${name}_CASES)\n  set_tests_properties(\${${name}_CASES} PROPERTIES ${props})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
  # Every test program, for builds that need only the tests.
  if(NOT TARGET kavio_tests)
    add_custom_target(kavio_tests)
  endif()
  add_dependencies(kavio_tests ${name})
  if("threads" IN_LIST ARG_LABELS)
    # The ThreadSanitizer build builds only these.
    if(NOT TARGET kavio_thread_tests)
      add_custom_target(kavio_thread_tests)
    endif()
    add_dependencies(kavio_thread_tests ${name})
  endif()
endfunction()

if(KAVIO_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# kavio_subsystem_tests(<subsystem> [FS_GUARD] [LABELS ...] [DEPS ...]): the test
# program of one subsystem from every .cpp below tests/<subsystem>, linked with its
# library (FS_GUARD: with the main thread's file-system guard, as kavio_test).
function(kavio_subsystem_tests sub)
  cmake_parse_arguments(ARG "FS_GUARD" "" "DEPS;LABELS" ${ARGN})
  set(guard)
  if(ARG_FS_GUARD)
    set(guard FS_GUARD)
  endif()
  string(REPLACE "/" "_" lib "kavio_${sub}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/*.cpp)
  # Tests below tests/<subsystem>/xvfb/ belong to kavio_xvfb_tests.
  list(FILTER srcs EXCLUDE REGEX "/tests/${sub}/xvfb/")
  kavio_drop_nested_subsystems(srcs ${sub} tests)
  kavio_test(${lib}_tests SOURCES ${srcs} DEPS ${lib} ${ARG_DEPS} LABELS ${ARG_LABELS} ${guard})
endfunction()

# kavio_xvfb_tests(<subsystem> [DEPS ...]): the tests that need a real X server
# (window manager hints, focus): every .cpp below tests/<subsystem>/xvfb/ in
# one program kavio_<subsystem>_xvfb_tests, run by CTest inside xvfb-run with
# the xcb platform. Qt falls back to offscreen when no X server can be had;
# such tests then skip (GTEST_SKIP when QGuiApplication::platformName() is not
# "xcb").
find_program(KAVIO_XVFB_RUN xvfb-run)
function(kavio_xvfb_tests sub)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" lib "kavio_${sub}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/xvfb/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(name ${lib}_xvfb_tests)
  set(launcher)
  if(KAVIO_XVFB_RUN)
    # Each case starts its own server; listing the cases needs none.
    set(launcher ${CMAKE_SOURCE_DIR}/scripts/xvfb-test.sh ${KAVIO_XVFB_RUN})
  endif()
  kavio_test(${name} SOURCES ${srcs} DEPS ${lib} ${ARG_DEPS} LABELS xvfb LAUNCHER ${launcher} XCB)
endfunction()
