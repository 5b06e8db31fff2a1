# quillo_warnings(target): the project's warning set, errors in the dev preset.
# With QUILLO_PCH the heavy library headers are parsed once per target instead
# of once per file (CI builds from scratch on two cores).
option(QUILLO_PCH "Precompile the heavy library headers" OFF)

function(quillo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wno-sign-conversion)
  if(QUILLO_PCH)
    target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> <spdlog/spdlog.h>
      <functional> <map> <memory> <string> <vector>)
    # The precompiled spdlog needs its library even where the code never logs.
    target_link_libraries(${target} PRIVATE spdlog::spdlog nlohmann_json::nlohmann_json)
  endif()
  if(QUILLO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# quillo_add_test(name SOURCES... LIBS... [LABEL label]): one test executable
# per subsystem; a label lets a run pick its tests (ctest -L).
function(quillo_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} quillo_test_support GTest::gtest GTest::gmock)
  quillo_warnings(${name})
  if(QUILLO_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  # tests/support/test_main.cpp sets the SDL drivers; a list here would not
  # survive gtest_discover_tests' property expansion.
  if(T_LABEL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QUILLO_ASSET_DIR=${QUILLO_ASSET_DIR}" LABELS ${T_LABEL})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QUILLO_ASSET_DIR=${QUILLO_ASSET_DIR}")
  endif()
endfunction()
