# The browser build (emcmake): the same game sources and assets as the window, on emscripten's
# libc++, WebGL 2 and OpenAL over WebAudio, with the save in IndexedDB. scripts/web.sh drives it:
# it builds the libraries below into TIFFIN_WEB_DEPS first and configures this with
#   emcmake cmake -S . -B build-web/game -DTIFFIN_WEB_DEPS=build-web/deps
# Produces the page in TIFFIN_WEB_PAGE (scripts/web/package-page.mjs packs the linker's output:
# files named by content, the manifest and service worker, compressed copies) and
# tiffin_node_tests, the engine's unit tests run by node.
set(TIFFIN_WEB_DEPS "" CACHE PATH "SDL2, SDL2_ttf, FreeType, Bullet and SQLite built with emcc")
set(TIFFIN_WEB_PAGE "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page is written")
set(TIFFIN_HOST_INCLUDE "/usr/include" CACHE PATH "Where the header-only libraries are installed")
set(TIFFIN_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources")
set(TIFFIN_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" CACHE FILEPATH "The labels' font")
if(NOT EXISTS "${TIFFIN_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "TIFFIN_WEB_DEPS (${TIFFIN_WEB_DEPS}) holds no libraries: build with scripts/web.sh")
endif()

# The header-only libraries come from the host, through a folder of links: the host's whole
# include folder would put glibc's headers in front of emscripten's.
set(HOST_LINKS ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${HOST_LINKS})
foreach(lib nlohmann glm CLI stb xxhash.h)
  if(NOT EXISTS ${HOST_LINKS}/${lib})
    file(CREATE_LINK ${TIFFIN_HOST_INCLUDE}/${lib} ${HOST_LINKS}/${lib} SYMBOLIC)
  endif()
endforeach()

# Exceptions are off in emscripten unless asked for at compile and at link time. No build path
# goes into the code: two builds of one commit in different folders give the same files.
add_compile_options(-fexceptions -Wall -Wextra -Wno-unused-parameter "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/tiffin"
  "-ffile-prefix-map=${CMAKE_BINARY_DIR}=/tiffin-build")
# libc++ 13 has coroutines only as <experimental/coroutine> (platform/compat.h); clang 14 warns at each use.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB)

set(DEPS ${TIFFIN_WEB_DEPS})
add_library(web_deps INTERFACE)
target_include_directories(web_deps SYSTEM INTERFACE ${DEPS}/include ${DEPS}/include/SDL2 ${DEPS}/include/bullet
  ${HOST_LINKS} ${HOST_LINKS}/stb)
target_link_libraries(web_deps INTERFACE ${DEPS}/lib/libSDL2_ttf.a ${DEPS}/lib/libfreetype.a ${DEPS}/lib/libSDL2.a
  ${DEPS}/lib/libBullet.a ${DEPS}/lib/libsqlite3.a)

# Debian's libstb is a host library: the two stb codecs the screenshots use are compiled here.
set(STB_IMPL ${CMAKE_BINARY_DIR}/stb_codecs.cpp)
file(WRITE ${STB_IMPL}.in "#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n"
  "#include <stb_image.h>\n#include <stb_image_write.h>\n")
configure_file(${STB_IMPL}.in ${STB_IMPL} COPYONLY)
add_library(web_stb STATIC ${STB_IMPL})
target_include_directories(web_stb SYSTEM PRIVATE ${HOST_LINKS}/stb)
target_compile_options(web_stb PRIVATE -w)
target_link_libraries(web_deps INTERFACE web_stb)

# Everything the window has, with the browser's loop in place of the desktop's (the same sources
# as src/CMakeLists.txt's layers, and the browser's entry files in app/web/ and platform/web/).
set(SRC ${PROJECT_SOURCE_DIR}/src)
file(GLOB_RECURSE WEB_GAME_SOURCES CONFIGURE_DEPENDS ${SRC}/*.cpp)
# Only the layers' folders: files at the top of src/ are the desktop build's own (its layer checks).
list(FILTER WEB_GAME_SOURCES EXCLUDE REGEX "^${SRC}/[^/]+\\.cpp$")
list(FILTER WEB_GAME_SOURCES EXCLUDE REGEX ".*/app/main\\.cpp$")
list(FILTER WEB_GAME_SOURCES EXCLUDE REGEX ".*/app/run_windowed\\.cpp$")
list(FILTER WEB_GAME_SOURCES EXCLUDE REGEX ".*/platform/system_browser\\.cpp$")
add_library(tiffin_web_lib STATIC ${WEB_GAME_SOURCES})
target_link_libraries(tiffin_web_lib PUBLIC web_deps)

# The same walls for includes as the desktop build's libraries (src/CMakeLists.txt): src/ is on no
# include path; each layer of src/layers.txt has an include root holding a link to its own folder
# only, and each file sees the root of its own folder and those of the lines above it, so that an
# include pointing up or sideways stops here too ("file not found"), in the browser's own files as
# well. What stands on top (the page's main, the node tests) sees every root.
file(STRINGS ${SRC}/layers.txt WEB_LAYER_LINES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SRC}/layers.txt)
set(WEB_ROOTS_BELOW)
foreach(line IN LISTS WEB_LAYER_LINES)
  string(REPLACE " " ";" folders "${line}")
  set(line_roots)
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "_" name ${folder})
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    if(NOT EXISTS ${root}/${folder})
      get_filename_component(parent ${root}/${folder} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${SRC}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    # A game folder's own files; platform/, content/ and app/ hold their parts in sub-folders.
    if(folder MATCHES "^(platform|content|app)$")
      file(GLOB_RECURSE own CONFIGURE_DEPENDS ${SRC}/${folder}/*.cpp)
    else()
      file(GLOB own CONFIGURE_DEPENDS ${SRC}/${folder}/*.cpp)
    endif()
    set(built)
    foreach(file IN LISTS own)
      if(file IN_LIST WEB_GAME_SOURCES)
        list(APPEND built ${file})
      endif()
    endforeach()
    if(built)
      set_source_files_properties(${built} PROPERTIES INCLUDE_DIRECTORIES "${root};${WEB_ROOTS_BELOW}")
    endif()
    list(APPEND line_roots ${root})
  endforeach()
  list(APPEND WEB_ROOTS_BELOW ${line_roots})
endforeach()
target_include_directories(tiffin_web_lib INTERFACE ${WEB_ROOTS_BELOW})
# The page's assets are in its data package at /assets (pre.js points the game there).
# The page's assets are packed at /assets; the node tests read the checkout's on the real file system.
target_compile_definitions(tiffin_web_lib PUBLIC TIFFIN_VERSION="${PROJECT_VERSION}" PRIVATE TIFFIN_SOURCE_ASSETS="/assets")
# One library for the whole tree: the desktop build is the one that proves each layer calls only
# the layers below it (src/CMakeLists.txt); here every backend is granted to everything, tests too.
target_compile_definitions(tiffin_web_lib PUBLIC TIFFIN_LAYER_BULLET TIFFIN_LAYER_SQLITE TIFFIN_LAYER_SDL)

set(WEB_DIR ${SRC}/app/web)
set(WEB_SCRIPTS ${PROJECT_SOURCE_DIR}/scripts/web)
find_program(NODE_EXECUTABLE node REQUIRED)

# The labels' font, cut down to the characters the game shows (most of the data otherwise).
set(WEB_FONT ${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf)
file(GLOB_RECURSE WEB_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*.json ${SRC}/*.cpp ${SRC}/*.h)
add_custom_command(OUTPUT ${WEB_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
  COMMAND ${NODE_EXECUTABLE} ${WEB_SCRIPTS}/subset-font.mjs ${TIFFIN_FONT_FILE} ${WEB_FONT} ${PROJECT_SOURCE_DIR}/assets ${SRC}
  DEPENDS ${WEB_SCRIPTS}/subset-font.mjs ${TIFFIN_FONT_FILE} ${WEB_TEXT_SOURCES}
  COMMENT "Cutting the font down to the game's characters" VERBATIM)
add_custom_target(tiffin_web_font DEPENDS ${WEB_FONT})

# The linker's page goes to link/; the served one is packed from it into TIFFIN_WEB_PAGE.
set(WEB_LINK_DIR ${CMAKE_BINARY_DIR}/link)
add_executable(tiffin_page_link ${SRC}/app/main.cpp)
add_dependencies(tiffin_page_link tiffin_web_font)
target_link_libraries(tiffin_page_link PRIVATE tiffin_web_lib)
set_target_properties(tiffin_page_link PROPERTIES OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${WEB_LINK_DIR})
target_link_options(tiffin_page_link PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lopenal -lidbfs.js
  -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sEXPORTED_FUNCTIONS=[_main,_tiffin_probe,_tiffin_step,_tiffin_pilot,_tiffin_session_copy,_tiffin_sound_switch,_tiffin_sounds]
  "SHELL:--shell-file ${WEB_DIR}/shell.html" "SHELL:--pre-js ${WEB_DIR}/pre.js" "SHELL:--js-library ${WEB_DIR}/library.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${WEB_FONT}@/usr/share/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET tiffin_page_link APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/shell.html ${WEB_DIR}/pre.js ${WEB_DIR}/library.js ${WEB_FONT})
# The packaged assets are read at link time: a changed asset relinks the page.
file(GLOB_RECURSE WEB_ASSETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/*)
set_property(TARGET tiffin_page_link APPEND PROPERTY LINK_DEPENDS ${WEB_ASSETS})

set(WEB_PAGE_STAMP ${CMAKE_BINARY_DIR}/page.stamp)
add_custom_command(OUTPUT ${WEB_PAGE_STAMP}
  COMMAND ${NODE_EXECUTABLE} ${WEB_SCRIPTS}/package-page.mjs ${WEB_LINK_DIR} ${TIFFIN_WEB_PAGE} ${WEB_DIR}/service_worker.js
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_PAGE_STAMP}
  DEPENDS tiffin_page_link ${WEB_SCRIPTS}/package-page.mjs ${WEB_DIR}/service_worker.js
  COMMENT "Packing the page" VERBATIM)
add_custom_target(tiffin_page ALL DEPENDS ${WEB_PAGE_STAMP})

# The engine's unit tests under node, on the real file system (temporary folders, the assets).
if(TIFFIN_BUILD_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TIFFIN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(GLOB_RECURSE WEB_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/platform/*.cpp
    ${PROJECT_SOURCE_DIR}/tests/publisher/json_utils_test.cpp)
  add_executable(tiffin_node_tests ${WEB_TEST_SOURCES})
  target_include_directories(tiffin_node_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(tiffin_node_tests PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(tiffin_node_tests PRIVATE TIFFIN_SOURCE_ASSETS="${PROJECT_SOURCE_DIR}/assets")
  target_link_libraries(tiffin_node_tests PRIVATE tiffin_web_lib gtest gtest_main gmock)
  target_link_options(tiffin_node_tests PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sWASM_ASYNC_COMPILATION=0)
endif()

# Warnings are errors here too (TIFFIN_WERROR), on the game's own targets only.
if(TIFFIN_WERROR)
  foreach(target IN ITEMS tiffin_web_lib tiffin_page_link tiffin_node_tests)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endforeach()
endif()
