# The browser build (emscripten): the same engine, game and SDL platform as the desktop,
# with the browser's storage in place of SQLite and the page of platform/web/page.
# tools/web/build configures it with HT_WEB_DEPS, the folder tools/web/libs prints.

set(HT_WEB_DEPS "" CACHE PATH "SDL2, SDL2_image, SDL2_ttf, SDL2_mixer, freetype and pugixml built for the browser")
if(NOT HT_WEB_DEPS OR NOT EXISTS "${HT_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "HT_WEB_DEPS must name the folder tools/web/libs prints")
endif()

# Exceptions stay on: the runtime catches a throw in game code, logs it and goes on, as on
# the desktop; without them a throw would stop the whole page.
set(HT_WEB_FLAGS -fwasm-exceptions)
# Small code loads fast on a phone; this game's frame is far from the CPU's limit.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
add_compile_options(${HT_WEB_FLAGS})
# This clang has coroutines only under std::experimental, which engine/time/Coro.h bridges.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(${HT_WEB_FLAGS})

# Our SDL2 headers come first: emscripten adds its own SDL1 folder to every compile, and
# its SDL1 headers would otherwise stand in for some of ours.
include_directories(BEFORE "${HT_WEB_DEPS}/include/SDL2" "${HT_WEB_DEPS}/include")
# The header-only number libraries come from Debian's host packages; only their folders are
# lent, not the host's whole include directory.
set(HT_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${HT_HOST_HEADERS}")
foreach(dir fast_float fmt)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (tools/setup.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${HT_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()
include_directories(AFTER SYSTEM "${HT_HOST_HEADERS}")

# The data is preloaded at /assets in the page's file tree.
set(HT_WEB_ASSET_ROOT /assets)

file(GLOB_RECURSE HT_ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
list(FILTER HT_ENGINE_SOURCES EXCLUDE REGEX "/engine/store/SqliteStore\\.cpp$")
add_library(ht_engine STATIC ${HT_ENGINE_SOURCES})
target_include_directories(ht_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(ht_engine PUBLIC "${HT_WEB_DEPS}/lib/libpugixml.a")
target_compile_definitions(ht_engine PUBLIC HT_ASSET_DIR="${HT_WEB_ASSET_ROOT}")

file(GLOB_RECURSE HT_GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(ht_game STATIC ${HT_GAME_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
target_link_libraries(ht_game PUBLIC ht_engine)

file(GLOB_RECURSE HT_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/common/*.cpp
     platform/headless/*.cpp platform/sdl/*.cpp)
add_library(ht_platform STATIC ${HT_PLATFORM_SOURCES})
target_link_libraries(ht_platform PUBLIC ht_game)
target_compile_definitions(ht_platform PUBLIC HT_WITH_SDL=1)

# The page's glue goes straight into the program: its exported functions are called only
# from the page, so nothing would pull them out of a library.
file(GLOB HT_APP_SOURCES CONFIGURE_DEPENDS app/*.cpp platform/web/*.cpp)
add_executable(hordetap ${HT_APP_SOURCES})
set_target_properties(hordetap PROPERTIES SUFFIX ".js")
# Each library by its path: a -l flag for one emscripten knows as a port downloads it.
foreach(lib SDL2_mixer SDL2_ttf freetype SDL2_image SDL2)
  target_link_libraries(hordetap PRIVATE "${HT_WEB_DEPS}/lib/lib${lib}.a")
endforeach()
target_link_libraries(hordetap PRIVATE ht_platform)

# The data the game reads at run time is packed by tools/web/build (not here, so it follows
# every asset) and loaded by the page at /assets.

set(HT_WEB_LIBRARY_FUNCS "${CMAKE_BINARY_DIR}/library-funcs.json")
file(WRITE "${HT_WEB_LIBRARY_FUNCS}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(hordetap PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sTOTAL_STACK=1048576
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM=1
  # The page starts the game itself, once the data is in and this tab holds the save.
  -sINVOKE_RUN=0
  "-sEXPORTED_FUNCTIONS=['_main','_ht_web_report','_ht_web_screen_of','_ht_web_free','_ht_web_audio_step','_ht_web_save_now','_ht_web_scene','_ht_web_save_code','_ht_web_check_code','_ht_web_use_code','_malloc','_free','_emscripten_set_main_loop_timing']"
  # The data's loader (tools/web/build packs it apart from the code) needs the FS_ and
  # run-dependency methods.
  "-sEXPORTED_RUNTIME_METHODS=['callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8','FS','FS_createPath','FS_createDataFile','FS_createPreloadedFile','addRunDependency','removeRunDependency']"
  # SDL's audio needs these library functions in the build, and this emscripten does not
  # pull them in by itself. From a file: their "$" would not survive the shell.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${HT_WEB_LIBRARY_FUNCS}")
if(CMAKE_BUILD_TYPE STREQUAL "Release" OR CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  target_link_options(hordetap PRIVATE -Oz)
endif()
