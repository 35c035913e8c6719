# The web build (emcmake cmake ..., see scripts/web_build.sh). It defines the same targets the
# desktop build finds on the system: SDL2, Bullet and SQLite built for WebAssembly by
# scripts/web_deps.sh (their prefixes come in as DR_WEB_SDL2, DR_WEB_BULLET, DR_WEB_SQLITE),
# the header-only GLM, nlohmann-json, stb and CLI11 from their Debian packages.

foreach(_lib DR_WEB_SDL2 DR_WEB_BULLET DR_WEB_SQLITE)
  if(NOT EXISTS "${${_lib}}")
    message(FATAL_ERROR "${_lib} is not set to a built library (run scripts/web_deps.sh, or make web)")
  endif()
endforeach()

# emscripten's clang compiles the standard headers the game uses in C++20, except that its
# <coroutine> is still <experimental/coroutine>: cmake/web has a <coroutine> over that one
# (clang warns the form is deprecated, which is what we want it to accept), and stands in
# for the GL loader's header, since WebGL2 is linked in directly.
include_directories(BEFORE ${CMAKE_SOURCE_DIR}/cmake/web)
add_compile_options(-Wno-deprecated-experimental-coroutine -fexceptions)
add_link_options(-fexceptions)

# The header-only libraries: their folders under /usr/include, seen through a folder of
# their own (the rest of /usr/include is the host's C library, not emscripten's).
set(_headers ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${_headers})
foreach(_dir glm nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${_dir})
    message(FATAL_ERROR "/usr/include/${_dir} is missing (scripts/web_deps.sh installs its package)")
  endif()
  file(CREATE_LINK /usr/include/${_dir} ${_headers}/${_dir} SYMBOLIC)
endforeach()

include_directories(SYSTEM ${_headers})
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
add_library(SQLite::SQLite3 STATIC IMPORTED GLOBAL)
set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION ${DR_WEB_SQLITE}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${DR_WEB_SQLITE}/include)

# pkg-config answers for SDL2 and Bullet from their web builds, and for stb from a file of
# ours (its Debian file names the host's shared library, which the web build compiles in).
set(_pc ${CMAKE_BINARY_DIR}/web-pkgconfig)
file(WRITE ${_pc}/stb.pc "Name: stb\nDescription: stb (compiled into the web build)\nVersion: 0.0\nCflags: -I/usr/include/stb\n")
set(ENV{PKG_CONFIG_LIBDIR} "${DR_WEB_SDL2}/lib/pkgconfig:${DR_WEB_BULLET}/lib/pkgconfig:${_pc}")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
