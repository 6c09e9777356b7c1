# Shared settings for every kavio target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

set(KAVIO_DATA_SOURCE_DIR ${CMAKE_SOURCE_DIR}/data)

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

# kavio_library(<subsystem> [DEPS ...]): a static library from every .cpp below
# src/<subsystem>, named kavio_<subsystem with / replaced by _>.
function(kavio_library sub)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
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
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${sub}/*.h)
  kavio_drop_nested_subsystems(hdrs ${sub} src)
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kavio_target_options(${name})
  set(KAVIO_LAST_LIBRARY ${name} PARENT_SCOPE)
endfunction()

function(kavio_target_options target)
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

# kavio_test(<name> SOURCES... DEPS... [LABELS ...] [LAUNCHER ...]): one
# GoogleTest executable registered with CTest (run through the LAUNCHER command
# when one is given).
function(kavio_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS;LAUNCHER" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock kavio_testsupport)
  kavio_target_options(${name})
  if(ARG_LAUNCHER)
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KAVIO_DATA_DIR=${KAVIO_DATA_SOURCE_DIR}"
    TIMEOUT 600)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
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

# kavio_subsystem_tests(<subsystem> [LABELS ...] [DEPS ...]): the test program of
# one subsystem from every .cpp below tests/<subsystem>, linked with its library.
function(kavio_subsystem_tests sub)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  string(REPLACE "/" "_" lib "kavio_${sub}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/*.cpp)
  # Tests below tests/<subsystem>/xvfb/ belong to kavio_xvfb_tests.
  list(FILTER srcs EXCLUDE REGEX "/tests/${sub}/xvfb/")
  kavio_drop_nested_subsystems(srcs ${sub} tests)
  kavio_test(${lib}_tests SOURCES ${srcs} DEPS ${lib} ${ARG_DEPS} LABELS ${ARG_LABELS})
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
    set(launcher ${KAVIO_XVFB_RUN} -a -s "-screen 0 1280x1024x24")
  endif()
  kavio_test(${name} SOURCES ${srcs} DEPS ${lib} ${ARG_DEPS} LABELS xvfb LAUNCHER ${launcher})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb\\;offscreen;KAVIO_DATA_DIR=${KAVIO_DATA_SOURCE_DIR}")
endfunction()
