# The outside libraries of the web build: static libraries that
# scripts/web/build-deps made from Debian's sources (QUILLO_WEB_DEPS is their
# prefix), and the header-only ones from the system's include folder. The
# targets have the desktop's names, so the subsystems link the same way.
if(NOT QUILLO_WEB_DEPS OR NOT EXISTS "${QUILLO_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "QUILLO_WEB_DEPS must name the prefix scripts/web/build-deps printed")
endif()
set(_web_lib "${QUILLO_WEB_DEPS}/lib")
set(_web_inc "${QUILLO_WEB_DEPS}/include")

function(quillo_web_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib IN LISTS ARG_LIBS)
    list(APPEND libs "${_web_lib}/${lib}")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}"
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}")
endfunction()

quillo_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES "${_web_inc}/SDL2;${_web_inc}")
quillo_web_library(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a libfreetype.a INCLUDES "${_web_inc}/SDL2")
quillo_web_library(SDL2_image::SDL2_image LIBS libSDL2_image.a libpng16.a libz.a
  INCLUDES "${_web_inc}/SDL2")
quillo_web_library(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a INCLUDES "${_web_inc}/SDL2")
quillo_web_library(PkgConfig::FRIBIDI LIBS libfribidi.a INCLUDES "${_web_inc}/fribidi")
quillo_web_library(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES "${_web_inc}")
quillo_web_library(OpenSSL::Crypto LIBS libcrypto.a INCLUDES "${_web_inc}")
# No threads on the web: the workers run on the game thread there.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Header-only libraries, seen through a folder of links so the system's other
# headers stay out of the web build.
set(_web_headers "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${_web_headers}")
foreach(dir IN ITEMS nlohmann spdlog fmt CLI)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/setup installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${_web_headers}/${dir}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web_headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_web_headers}")
add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
set_target_properties(spdlog::spdlog PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_web_headers}"
  INTERFACE_COMPILE_DEFINITIONS "SPDLOG_HEADER_ONLY;SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY;SPDLOG_NO_THREAD_ID")
