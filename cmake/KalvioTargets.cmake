# Adds the named sub-folders that have a CMakeLists.txt, in the order given.
macro(kalvio_add_folders)
  foreach(folder IN ITEMS ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      add_subdirectory(${folder})
    endif()
  endforeach()
endmacro()

# One helper per target kind keeps every folder's CMakeLists.txt a short declaration.

set(KALVIO_PCH_CORE <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QVector>
                    <QDir> <QFile> <QFileInfo> <QDateTime> <QDebug>)
set(KALVIO_PCH_GUI <QImage> <QPainter> <QColor> <QFont> <QRect>)
set(KALVIO_PCH_WIDGETS <QWidget> <QDialog> <QApplication>)

# Targets of one kind share one precompiled header, made by a small donor target of that
# kind: a header of their own cost every target ~140 MB, some 14 GB in all, more than a
# build machine's disk may hold. The compiler takes a header only when the flags it was
# made with match (position-independent code and, for clang, visibility among them), so
# the test binaries share an executable's, the libraries a library's and the libraries
# with hidden symbols a hidden one's.
# kalvio_share_pch(target kind [EXECUTABLE] [HIDDEN] HEADERS ... LINKS ...)
function(kalvio_share_pch target kind)
  cmake_parse_arguments(ARG "EXECUTABLE;HIDDEN" "" "HEADERS;LINKS" ${ARGN})
  set(donor kalvio_pch_${kind})
  if(ARG_HIDDEN)
    string(APPEND donor _hidden)
  endif()
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/pch_donors/${kind}.cpp)
    if(ARG_EXECUTABLE)
      file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
      add_executable(${donor} ${source})
      set_target_properties(${donor} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch_donors)
    else()
      file(CONFIGURE OUTPUT ${source} CONTENT "")
      add_library(${donor} STATIC ${source})
    endif()
    target_link_libraries(${donor} PRIVATE ${ARG_LINKS})
    target_precompile_headers(${donor} PRIVATE ${ARG_HEADERS})
    if(ARG_HIDDEN)
      kalvio_hide_symbols(${donor})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# Only what a library marks for export leaves it.
function(kalvio_hide_symbols target)
  set_target_properties(${target} PROPERTIES
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# kalvio_add_library(name [STATIC|SHARED] SOURCES ... LINKS ... [GUI] [WIDGETS] [HIDDEN])
# HIDDEN: symbols hidden, for the parts of libraries that export only their entry points.
function(kalvio_add_library name)
  cmake_parse_arguments(ARG "STATIC;SHARED;GUI;WIDGETS;HIDDEN" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  # Includes name their folder from the top: #include "foundation/ProgramLog.h".
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  set(pch ${KALVIO_PCH_CORE})
  set(kind core)
  set(qt Qt6::Core)
  if(ARG_GUI OR ARG_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Gui)
    list(APPEND pch ${KALVIO_PCH_GUI})
    set(kind gui)
    set(qt Qt6::Gui)
  endif()
  if(ARG_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
    list(APPEND pch ${KALVIO_PCH_WIDGETS})
    set(kind widgets)
    set(qt Qt6::Widgets)
  endif()
  set(hidden)
  if(ARG_HIDDEN)
    kalvio_hide_symbols(${name})
    set(hidden HIDDEN)
  endif()
  if(NOT KALVIO_FUZZ_ONLY)
    kalvio_share_pch(${name} ${kind} ${hidden} HEADERS ${pch} LINKS ${qt})
  endif()
endfunction()

# Paths of this build that a test, benchmark or fuzz binary reads reach its sources as
# the functions of tests/common/TestPaths.h, defined in one small source the build
# writes for the binary. As compile definitions they would differ in every object
# between two clones of the tree, so a clone in another folder could take nothing from
# the compiler cache; this way only that one small source is compiled again.
# kalvio_target_paths(target function value [function value ...]); values may hold
# generator expressions.
function(kalvio_target_paths target)
  set_property(TARGET ${target} APPEND PROPERTY KALVIO_PATHS ${ARGN})
  get_property(source TARGET ${target} PROPERTY KALVIO_PATHS_SOURCE)
  if(NOT source)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
    set_property(TARGET ${target} PROPERTY KALVIO_PATHS_SOURCE ${source})
    target_sources(${target} PRIVATE ${source})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    # Written once the folder's CMakeLists.txt has named all of the target's paths.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kalvio_write_target_paths [[${target}]])")
  endif()
endfunction()

function(kalvio_write_target_paths target)
  get_property(paths TARGET ${target} PROPERTY KALVIO_PATHS)
  get_property(source TARGET ${target} PROPERTY KALVIO_PATHS_SOURCE)
  set(content "// Written by the build: the paths of this build that ${target} reads.\n")
  string(APPEND content "#include \"TestPaths.h\"\n\n")
  while(paths)
    list(POP_FRONT paths function value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND content "QString TestPaths::${function}() { return QString::fromUtf8(\"${value}\"); }\n")
  endwhile()
  file(GENERATE OUTPUT ${source} CONTENT "${content}")
endfunction()

# kalvio_add_test(folder [JAPANESE_PACK] SOURCES ... LINKS ...): one GoogleTest binary
# per folder, labelled by folder, run offscreen. Test data is found through
# TestPaths::testDataDir(), the program folder through TestPaths::programDir();
# JAPANESE_PACK names the built Japanese pack (TestPaths::japanesePack()).
function(kalvio_add_test folder)
  cmake_parse_arguments(ARG "JAPANESE_PACK" "" "SOURCES;LINKS" ${ARGN})
  set(target test_${folder})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE kalvio_testmain kalvio_own_home ${ARG_LINKS})
  kalvio_target_paths(${target}
      testDataDir "${CMAKE_SOURCE_DIR}/tests/${folder}/data"
      programDir "${KALVIO_PROGRAM_DIR}"
      shippedProgramDir "${KALVIO_SHIPPED_DIR}")
  if(ARG_JAPANESE_PACK)
    # Tests that show their screens in Japanese load the program's Japanese pack.
    kalvio_target_paths(${target} japanesePack "$<TARGET_FILE:uitext_jpn>")
    add_dependencies(${target} uitext_jpn)
  endif()
  kalvio_share_pch(${target} test EXECUTABLE HEADERS <gtest/gtest.h> ${KALVIO_PCH_CORE}
                   LINKS GTest::gtest Qt6::Core)
  if(KALVIO_SANITIZER_ENVIRONMENT)
    # The sanitizers' options reach the listing of the tests and every run through the
    # command CTest starts the binary with.
    set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${KALVIO_SANITIZER_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${folder} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
endfunction()

# kalvio_add_benchmark(name SOURCES ... LINKS ...): built with the tests, run by hand.
function(kalvio_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark kalvio_own_home ${ARG_LINKS})
endfunction()

# kalvio_add_plugin_part(name [AUTOMOC] SOURCES ... [LINKS ...]): a static part of a
# plug-in that its tests link too. Plug-ins stay apart from the program's libraries:
# only what LINKS names, and hidden symbols, as a plug-in exports only its entry points.
# AUTOMOC for parts with Qt dialogs.
function(kalvio_add_plugin_part name)
  cmake_parse_arguments(ARG "AUTOMOC" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  kalvio_hide_symbols(${name})
  if(ARG_AUTOMOC)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# kalvio_add_plugin(name FOLDER Default|User SOURCES ... [LINKS ...]): the plug-in library
# plugin/<FOLDER>/Plugin_<name>.so of the program folder, exporting only its entry
# points. The shared libraries it needs beyond the system's lie in plugin/additional/,
# found through its run path, which names only that folder relative to the plug-in (not
# the build folder), so the program folder works wherever it is moved.
function(kalvio_add_plugin name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LINKS" ${ARGN})
  set(target plugin_${name})
  add_library(${target} SHARED ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS})
  set_target_properties(${target} PROPERTIES
      PREFIX "" OUTPUT_NAME Plugin_${name} SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY ${KALVIO_PROGRAM_DIR}/plugin/${ARG_FOLDER}
      INSTALL_RPATH "$ORIGIN/../additional" BUILD_WITH_INSTALL_RPATH ON)
  kalvio_hide_symbols(${target})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL ${KALVIO_NO_UNDEFINED})
endfunction()
