# cb_library(<folder> SOURCES... [LINK libs...])
#   A static library cb_<folder> whose include root is the repository root,
#   so headers are included as "platform/rtl/IniFile.h".
function(cb_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(cb_${name} STATIC ${ARG_SOURCES})
  target_include_directories(cb_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(cb_${name} PRIVATE ${CB_WARNINGS})
  target_link_libraries(cb_${name} PUBLIC ${ARG_LINK})
  if(CB_LIB_UNITY)
    set_target_properties(cb_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CB_LIB_UNITY_BATCH})
    # A type of a source's anonymous namespace in a class of that source is
    # fine; in a unit that includes the source the compiler takes it for a
    # header's (the same in the test programs' units).
    target_compile_options(cb_${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    foreach(src IN LISTS ARG_SOURCES)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      if(rel IN_LIST CB_LIB_UNITY_SKIP)
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  # Most of what a library source costs to compile is the standard and the
  # toolkit headers: each library parses the common ones once.
  if(CB_LIB_PCH)
    set(headers <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional> <string>
                <string_view> <utility> <vector>)
    cb_links(core "^Qt6::" ${ARG_LINK})
    if(core)
      list(APPEND headers <QObject> <QPointer> <QString>)
    endif()
    cb_links(widgets "^Qt6::Widgets$" ${ARG_LINK})
    if(widgets)
      list(APPEND headers <QImage> <QPainter> <QWidget>)
    endif()
    target_precompile_headers(cb_${name} PRIVATE ${headers})
    # The few C sources include none of them.
    foreach(src IN LISTS ARG_SOURCES)
      if(src MATCHES "\\.c$")
        set_source_files_properties(${src} PROPERTIES SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# cb_links(<out> <pattern> libs...): whether any of libs matches pattern or
# is a library of ours that links one that does.
function(cb_links out pattern)
  set(found FALSE)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "${pattern}")
      set(found TRUE)
    elseif(lib MATCHES "^cb_" AND TARGET ${lib})
      get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
      if(links)
        cb_links(sub "${pattern}" ${links})
        if(sub)
          set(found TRUE)
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# cb_test(<folder> [NO_QT] SOURCES... [LINK libs...])
#   One test program per library, labelled with the folder's name, run
#   headless. Tests find fixtures through CB_TEST_DATA_DIR and the built
#   program's folder through CB_BIN_DIR. NO_QT: the library needs no Qt, and
#   its tests run without a QApplication.
function(cb_test name)
  cmake_parse_arguments(ARG "NO_QT" "" "SOURCES;LINK" ${ARGN})
  if(ARG_NO_QT)
    set(main ${PROJECT_SOURCE_DIR}/tests/common/test_main_plain.cpp)
  else()
    set(main ${PROJECT_SOURCE_DIR}/tests/common/test_main.cpp)
  endif()
  add_executable(test_${name} ${ARG_SOURCES} ${main} ${PROJECT_SOURCE_DIR}/tests/common/TestSupport.cpp
    ${PROJECT_SOURCE_DIR}/tests/common/SanitizerOptions.cpp)
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_compile_options(test_${name} PRIVATE ${CB_WARNINGS})
  # In the sanitised build the test sources themselves are compiled without
  # optimisation, which costs far less to build; the libraries under test
  # keep the build's -O1, where the suite spends its time.
  if(CB_SANITIZE AND CB_TEST_UNOPTIMISED)
    target_compile_options(test_${name} PRIVATE -O0)
  endif()
  target_compile_definitions(test_${name} PRIVATE
    CB_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    CB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CB_BIN_DIR="${CB_BIN_DIR}")
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(test_${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
  if(NOT ARG_NO_QT)
    target_link_libraries(test_${name} PRIVATE Qt6::Widgets Qt6::Test)
  endif()
  # The test framework's and the toolkit's headers are most of what each test
  # source costs to compile: each test program parses them once.
  if(CB_TEST_PCH)
    target_precompile_headers(test_${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <functional> <memory> <string>
                                                   <vector>)
    if(NOT ARG_NO_QT)
      target_precompile_headers(test_${name} PRIVATE <QApplication> <QImage> <QPainter> <QTest> <QWidget>)
    endif()
  endif()
  cb_test_units(test_${name} ${ARG_SOURCES})
  cb_register_suites(test_${name} ${name})
endfunction()


# cb_register_suites(<program target> <label>)
#   One CTest test per test suite of the program, found when CTest starts
#   (cmake/CbListSuites.cmake); `ctest -R Suite` runs a suite, its cases are
#   named in the output. Suites named in CB_ISOLATED_SUITES (tests/CMakeLists.txt)
#   keep one process per case.
function(cb_register_suites target label)
  set(inc ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${inc} CONTENT
"set(PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(LABEL ${label})
set(ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==])
set(ISOLATED [==[${CB_ISOLATED_SUITES}]==])
set(TIMEOUT 1500)
set(PER_PROCESS ${CB_SUITES_PER_PROCESS})
set(LAUNCHER [==[${CB_TEST_LAUNCHER}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/CbListSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${inc})
endfunction()

# cb_test_units(<program target> sources...)
#   With CB_TEST_UNITY, the test sources compile a few at a time, each few as
#   one unit, which parses the headers they share once. scripts/unity-groups
#   chooses the units: most test sources go into units it writes, each source
#   inside a namespace of its own, so that their file-local helpers never
#   meet; the others into CMake's units, where no two sources of one may
#   declare the same name at namespace scope. A source named in
#   CB_TEST_UNITY_SKIP (tests/CMakeLists.txt) compiles on its own.
function(cb_test_units target)
  if(NOT CB_TEST_UNITY)
    return()
  endif()
  set(grouped "")
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${src})
    if(NOT rel IN_LIST CB_TEST_UNITY_SKIP)
      list(APPEND grouped ${src})
    endif()
  endforeach()
  # A changed test source may declare a new name or include another header:
  # the units are chosen and written again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${grouped} ${PROJECT_SOURCE_DIR}/scripts/unity-groups)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_units)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/unity-groups --out ${dir} --name ${target}
                          ${CB_TEST_UNITY_BATCH} ${grouped}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/unity-groups failed for ${target}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(units "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^=\t([^\t]+)\t(.+)$")
      set_source_files_properties(${CMAKE_MATCH_1} PROPERTIES HEADER_FILE_ONLY ON)
      list(APPEND units ${CMAKE_MATCH_2})
    elseif(line MATCHES "^([^\t]+)\t(.+)$" AND NOT CMAKE_MATCH_1 STREQUAL "-")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(units)
    list(REMOVE_DUPLICATES units)
    set_source_files_properties(${units} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_sources(${target} PRIVATE ${units})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
