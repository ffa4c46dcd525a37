# The page's script and wasm (memory.js, memory.wasm, memory.worker.js) and the packed files it
# starts with (memory.data: the assets and the main faces, cut down to the game's characters).
# scripts/build-web.sh puts them beside web/'s page, service worker and manifest.
add_executable(memory-game ${CMAKE_CURRENT_SOURCE_DIR}/WebMain.cpp)
target_link_libraries(memory-game PRIVATE app)
set_target_properties(memory-game PROPERTIES OUTPUT_NAME memory SUFFIX .js)
# The faces: the main ones cut down to the game's characters, packed; the rest fetched on need.
set(web_fonts ${CMAKE_CURRENT_BINARY_DIR}/web-fonts)
set(text_sources)
foreach(folder assets/locale app ui cardgame services player runtime core backend)  # as fonts.py reads
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.po ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  list(APPEND text_sources ${found})
endforeach()
add_custom_command(OUTPUT ${web_fonts}/first/DejaVuSans.ttf ${web_fonts}/first/DejaVuSans-Bold.ttf
                          ${web_fonts}/first/coverage.txt
                   COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/web/fonts.py ${web_fonts} ${CMAKE_SOURCE_DIR}
                   DEPENDS ${CMAKE_SOURCE_DIR}/scripts/web/fonts.py ${text_sources}
                   COMMENT "Cutting the page's faces down to the game's characters")
add_custom_target(web-fonts DEPENDS ${web_fonts}/first/DejaVuSans.ttf)
add_dependencies(memory-game web-fonts)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json "[\"\$autoResumeAudioContext\", \"\$dynCall\"]\n")
target_link_options(memory-game PRIVATE
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/glue.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/access.js"
  -lidbfs.js -lGL
  -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  # Workers for the threads the game starts (the embedded service's queue, SQLite's writer and
  # checkpointer, the outbox's timer; a remote backend's fetch thread), one to spare: made at
  # once, as the page's main thread cannot wait for a worker to be made. Their loading of the
  # wasm goes on beside main() rather than before it (a thread started meanwhile runs once its
  # worker has loaded).
  -sPTHREAD_POOL_SIZE=6 -sPTHREAD_POOL_DELAY_LOAD=1
  -sFETCH=1
  -Wno-pthreads-mem-growth  # growth is wanted: the page starts small and stays within its budget
  -sMAX_WEBGL_VERSION=2
  # A self-built SDL needs these JS helpers; their '$' names go through a file, as the link
  # line's escaping would mangle them.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json"
  "-sEXPORTED_FUNCTIONS=[_main,_free,_memory_run,_memory_visibility,_memory_back,_memory_text,_memory_key,_memory_fonts_arrived,_memory_asset_arrived,_memory_figure,_ntohs,_htons]"
  "-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,UTF8ToString,stringToNewUTF8,addRunDependency,removeRunDependency]"
  # Options CMake must not merge: each is a flag and its value.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${web_fonts}/first@/fonts"
  # The music comes after the first frame (platform/DeferredAudioBackend.h).
  "SHELL:--exclude-file *.py" "SHELL:--exclude-file *.sh" "SHELL:--exclude-file */Music/*")
set_property(TARGET memory-game APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/glue.js ${CMAKE_SOURCE_DIR}/web/access.js
             ${web_fonts}/first/DejaVuSans.ttf ${web_fonts}/first/DejaVuSans-Bold.ttf ${web_fonts}/first/coverage.txt)
