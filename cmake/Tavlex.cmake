# One precompiled header for the whole build, made by the lowest library
# (tavlex_platform, whose Qt macros every other target shares) and reused by
# the others, and one for the tests, made by the test support. A target that
# defines a macro the header was made without cannot use it (GCC says so
# through -Winvalid-pch), so each header is made by the target with the
# fewest Qt modules of those that use it.
set(TAVLEX_PCH_OWNER tavlex_platform)
function(tavlex_use_pch target)
  if(target STREQUAL TAVLEX_PCH_OWNER)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/tavlex_pch.h)
  else()
    target_precompile_headers(${target} REUSE_FROM ${TAVLEX_PCH_OWNER})
  endif()
endfunction()

# The moc output of a target is compiled without the precompiled header:
# with no Q_OBJECT class (most tests and benchmarks) it is an empty file,
# which compiles in a tenth of a second alone and in seconds with the header
# to load.
function(tavlex_mocs_without_pch target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tavlex_unity_sources(<out var> <target> <source>...)
# Unity build: sets <out var> to the given sources with their .cpp files
# compiled in batches of TAVLEX_UNITY_BATCH, one compiler run a batch. Each
# batch is a file of the build folder that includes its sources by paths
# relative to itself, so the batches of another clone or worktree (with its
# build folder at the same place in it) are the same files and hit the
# compiler cache. A source with compile definitions of its own, or marked
# SKIP_UNITY_BUILD_INCLUSION, stays alone.
function(tavlex_unity_sources out target)
  if(NOT TAVLEX_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(result)
  set(content)
  set(count 0)
  set(index 0)
  foreach(src ${ARGN})
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    get_source_file_property(alone ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT src MATCHES "\\.cpp$" OR defs OR alone)
      list(APPEND result ${src})
      continue()
    endif()
    file(RELATIVE_PATH rel ${dir} ${src})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL TAVLEX_UNITY_BATCH)
      file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${content}")
      list(APPEND result ${dir}/unity_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(content)
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${content}")
    list(APPEND result ${dir}/unity_${index}.cpp)
  endif()
  # The sources stay in the target, for editors, but are compiled through
  # their batches only.
  foreach(src ${ARGN})
    if(src MATCHES "\\.cpp$" AND NOT src IN_LIST result)
      set_source_files_properties(${src} PROPERTIES HEADER_FILE_ONLY ON)
      list(APPEND result ${src})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tavlex_library(<name> [DEPS ...])
# Builds every .cpp/.h/.qrc of the calling folder into the static library tavlex_<name>.
function(tavlex_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  set(target tavlex_${name})
  if(NOT srcs)
    # Written only when missing or different, so a configure does not touch it
    # and a build after it relinks nothing.
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp CONTENT "// nothing here yet\n")
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
  endif()
  tavlex_unity_sources(srcs ${target} ${srcs})
  add_library(${target} STATIC ${srcs} ${ARG_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  tavlex_use_pch(${target})
endfunction()

# A sanitizer build runs several times slower.
if(TAVLEX_SANITIZE)
  set(TAVLEX_TEST_TIMEOUT 600)
else()
  set(TAVLEX_TEST_TIMEOUT 120)
endif()

# The test code is optimized less (-O1), which halves its compile time; the
# program's code it tests keeps the build's level. The test support makes the
# tests' precompiled header with the same level.
set(TAVLEX_TEST_OPT $<$<NOT:$<CONFIG:Debug>>:-O1>)

# tavlex_tests(<name> [DEPS ...])
# Builds every .cpp of the calling test folder into tavlex_tests_<name>; each
# test case runs in its own process with private, temporary home folders
# (tests/support/TestMain.cpp) and the offscreen platform.
function(tavlex_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT srcs)
    return()
  endif()
  set(target tavlex_tests_${name})
  tavlex_unity_sources(srcs ${target} ${srcs})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE tavlex_test_support ${ARG_DEPS})
  # In a unity batch a test's fixture in an anonymous namespace comes from an
  # included file, which GCC warns about for each test of the fixture.
  target_compile_options(${target} PRIVATE -Wall -Wno-unused-parameter -Wno-subobject-linkage
    ${TAVLEX_TEST_OPT})
  target_precompile_headers(${target} REUSE_FROM tavlex_test_support)
  tavlex_mocs_without_pch(${target})
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      ENVIRONMENT QT_QPA_PLATFORM=offscreen
      ENVIRONMENT_MODIFICATION TAVLEX_PLUGIN_DIR=set:${CMAKE_BINARY_DIR}
      TIMEOUT ${TAVLEX_TEST_TIMEOUT})
endfunction()

# tavlex_web_engine_test(<test name>...)
# In a sanitizer build the named tests, those that start the web engine, run
# with the engine's exceptions, in their own environment only: the engine's
# allocator frees with sizes AddressSanitizer takes for a mismatch, and its
# caches live as long as the process (scripts/lsan.supp). Every other test
# keeps the full checks.
function(tavlex_web_engine_test)
  tavlex_sanitizer_environment("ASAN_OPTIONS=string_append::new_delete_type_mismatch=0;${TAVLEX_LIBRARY_LEAKS}" ${ARGN})
endfunction()

# Leaks inside system libraries, for tests that load them.
set(TAVLEX_LIBRARY_LEAKS "LSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")

# tavlex_sanitizer_environment(<environment changes> <test name>...)
# In a sanitizer build, gives the named tests the environment changes (CTest's
# ENVIRONMENT_MODIFICATION form) beside the plugin folder every test gets,
# read after the discovered tests are added.
function(tavlex_sanitizer_environment changes)
  if(NOT TAVLEX_SANITIZE)
    return()
  endif()
  set(content "")
  foreach(test IN LISTS ARGN)
    string(APPEND content "set_tests_properties([==[${test}]==] PROPERTIES ENVIRONMENT_MODIFICATION [==[TAVLEX_PLUGIN_DIR=set:${CMAKE_BINARY_DIR};${changes}]==])\n")
  endforeach()
  # Named by a digest of the test names: the names themselves soon exceed a file name's length.
  string(MD5 name "${ARGN}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/sanitizer_env_${name}.cmake)
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
