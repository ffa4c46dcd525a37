# The browser build's libraries: the emcc-built C libraries in MEMORY_WEB_DEPS (scripts/web/deps.sh)
# and the header-only ones from the host, under the target names the desktop build's find_package
# and pkg-config calls give, so every folder's CMakeLists.txt links the same way on both.
if(NOT MEMORY_WEB_DEPS)
  message(FATAL_ERROR "MEMORY_WEB_DEPS must name the folder scripts/web/deps.sh built")
endif()
set(deps ${MEMORY_WEB_DEPS})

# Every object shares the threaded memory, so everything is compiled with -pthread.
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

function(memory_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs ${deps}/lib/${l})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs};${L_DEPS}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}")
endfunction()

# Host headers that compile unchanged for wasm, each through a folder of its own so the host's
# /usr/include (glibc's headers) never reaches emcc.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(h nlohmann tweeny boost)
  if(EXISTS /usr/include/${h} AND NOT EXISTS ${host_headers}/${h})
    file(MAKE_DIRECTORY ${host_headers})
    file(CREATE_LINK /usr/include/${h} ${host_headers}/${h} SYMBOLIC)
  endif()
endforeach()

memory_web_library(SQLite::SQLite3 LIBS libsqlite3.a INCLUDES ${deps}/include)
memory_web_library(nlohmann_json::nlohmann_json INCLUDES ${host_headers})
memory_web_library(Boost::headers INCLUDES ${host_headers})
memory_web_library(memory_web_text LIBS libfreetype.a libharfbuzz.a libfribidi.a libpng.a libz.a
                   INCLUDES ${deps}/include ${deps}/include/freetype2 ${deps}/include/harfbuzz ${deps}/include/fribidi)
memory_web_library(memory_web_unicode LIBS libutf8proc.a INCLUDES ${deps}/include)
memory_web_library(memory_web_sdl
                   LIBS libSDL2_ttf.a libSDL2_image.a libSDL2_mixer.a libSDL2.a
                   INCLUDES ${deps}/include/SDL2 ${deps}/include ${host_headers}
                   DEPS memory_web_text)

# pkg-config knows nothing of wasm: a folder's pkg_check_modules(PREFIX ... IMPORTED_TARGET mods)
# gets PkgConfig::PREFIX over the libraries above. Modules a page has no use for (the server's
# network, database and allocator libraries) give an empty target, found only when optional
# (the code that needs them is not built for the page).
set(memory_web_modules_text harfbuzz fribidi freetype2)
set(memory_web_modules_unicode libutf8proc)
set(memory_web_modules_sdl sdl2 SDL2_image SDL2_ttf SDL2_mixer)
function(pkg_check_modules prefix)
  cmake_parse_arguments(P "REQUIRED;QUIET;IMPORTED_TARGET;GLOBAL" "" "" ${ARGN})
  set(deps_of)
  set(known TRUE)
  foreach(m ${P_UNPARSED_ARGUMENTS})
    if(m IN_LIST memory_web_modules_sdl)
      list(APPEND deps_of memory_web_sdl)
    elseif(m IN_LIST memory_web_modules_text)
      list(APPEND deps_of memory_web_text)
    elseif(m IN_LIST memory_web_modules_unicode)
      list(APPEND deps_of memory_web_unicode)
    else()
      set(known FALSE)
    endif()
  endforeach()
  if(NOT TARGET PkgConfig::${prefix})
    memory_web_library(PkgConfig::${prefix} DEPS ${deps_of})
  endif()
  if(known OR P_REQUIRED)
    set(${prefix}_FOUND TRUE PARENT_SCOPE)
  else()
    set(${prefix}_FOUND FALSE PARENT_SCOPE)
  endif()
endfunction()
