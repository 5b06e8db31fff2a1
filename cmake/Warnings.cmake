# quillo_warnings(target): the project's warning set, errors in the dev preset.
# With QUILLO_PCH the heavy library headers are parsed once for the whole build
# (one header for the code, one with GoogleTest for the tests) and every target
# reuses it; CI builds from scratch on two cores, where one header per target
# cost minutes.
option(QUILLO_PCH "Precompile the heavy library headers" OFF)

set(QUILLO_PCH_HEADERS <nlohmann/json.hpp> <spdlog/spdlog.h> <functional> <map> <memory> <string>
  <vector>)

function(quillo_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion
    -Wshadow)
  if(QUILLO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_UNITY_BUILD)
    # In a unity build every source but the first reads as a header, and GCC
    # then warns about each file-local type a test fixture or lambda uses.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# quillo_pch_donor(name headers...): a target that only builds the shared header.
function(quillo_pch_donor name)
  if(TARGET ${name})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Only here to build the shared precompiled header.\n")
  endif()
  add_library(${name} STATIC ${source})
  quillo_flags(${name})
  target_link_libraries(${name} PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json ${ARGN})
  target_precompile_headers(${name} PRIVATE ${QUILLO_PCH_HEADERS})
endfunction()

function(quillo_warnings target)
  quillo_flags(${target})
  if(QUILLO_PCH)
    quillo_pch_donor(quillo_pch)
    target_precompile_headers(${target} REUSE_FROM quillo_pch)
    # The precompiled spdlog needs its library even where the code never logs.
    target_link_libraries(${target} PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json)
  endif()
endfunction()

# quillo_add_test(name SOURCES... LIBS... [LABEL label]): one test executable
# per subsystem; a label lets a run pick its tests (ctest -L). Unlabelled
# tests are the unit tests, labelled `fast` for the quick local loop
# (ctest --preset dev -L fast); the journeys through the game are `e2e`.
function(quillo_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL fast)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quillo_test_support GTest::gtest GTest::gmock)
  quillo_flags(${name})
  if(QUILLO_PCH)
    if(NOT TARGET quillo_pch_test)
      quillo_pch_donor(quillo_pch_test GTest::gtest GTest::gmock)
      target_precompile_headers(quillo_pch_test PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${name} REUSE_FROM quillo_pch_test)
    target_link_libraries(${name} PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json)
  endif()
  # tests/support/test_main.cpp sets the SDL drivers; a list here would not
  # survive gtest_discover_tests' property expansion. Listing a fresh sanitizer
  # build's tests can take long on a busy two-core machine, hence the timeout.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 240
    PROPERTIES ENVIRONMENT "QUILLO_ASSET_DIR=${QUILLO_ASSET_DIR}" LABELS ${T_LABEL})
endfunction()
