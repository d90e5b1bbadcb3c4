# The browser build, included by the top CMakeLists.txt under emcmake (see `make web`): the same
# engine and game sources as the desktop, with engine/web/browser in place of the SDL window, the
# fontconfig lookup and the preference file; Bullet and FreeType from the web cache
# that tools/web-deps.sh fills (MORVANE_WEB_LIBS). The page itself lands in ${CMAKE_BINARY_DIR}/site.
if(NOT MORVANE_WEB_LIBS OR NOT EXISTS "${MORVANE_WEB_LIBS}/web-libs.cmake")
  message(FATAL_ERROR "set MORVANE_WEB_LIBS to the folder tools/web-deps.sh prints")
endif()
include("${MORVANE_WEB_LIBS}/web-libs.cmake")

option(MORVANE_WERROR "Treat warnings as errors" OFF)
add_compile_options(-Wall -Wextra)
if(MORVANE_WERROR)
  add_compile_options(-Werror)
endif()

set(MORVANE_SITE_DIR ${CMAKE_BINARY_DIR}/site)
# Where the preloaded package puts the game's content and fonts in the program's file system.
set(MORVANE_WEB_ASSETS /assets)
set(MORVANE_WEB_FONTS /fonts)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX
     "engine/window/|engine/io/FilePrefsPlatform\\.cpp$|engine/render/gl/FontFilesFontconfig\\.cpp$")
add_library(morvane_engine OBJECT ${ENGINE_SOURCES})
target_include_directories(morvane_engine PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(morvane_engine PUBLIC MORVANE_HAS_WINDOW=1)
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/io/Resources.cpp PROPERTIES
                            COMPILE_DEFINITIONS MORVANE_ASSETS_DIR="${MORVANE_WEB_ASSETS}")
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/web/browser/WebFontFiles.cpp PROPERTIES
                            COMPILE_DEFINITIONS MORVANE_WEB_FONTS="${MORVANE_WEB_FONTS}")
target_link_libraries(morvane_engine PUBLIC WebLibs::Bullet WebLibs::Freetype WebLibs::Headers)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/framework/*.cpp ${CMAKE_SOURCE_DIR}/core/*.cpp ${CMAKE_SOURCE_DIR}/units/*.cpp
  ${CMAKE_SOURCE_DIR}/ai/*.cpp ${CMAKE_SOURCE_DIR}/world/*.cpp ${CMAKE_SOURCE_DIR}/progression/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/*.cpp ${CMAKE_SOURCE_DIR}/services/*.cpp ${CMAKE_SOURCE_DIR}/legacy/*.cpp
  ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER GAME_SOURCES EXCLUDE REGEX "/app/(main|WebMain)\\.cpp$")
set(MORVANE_VERSION_CPP ${CMAKE_BINARY_DIR}/generated/BuildVersion.cpp)
add_custom_target(morvane_version
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR} -DOUT=${MORVANE_VERSION_CPP} -P ${CMAKE_SOURCE_DIR}/tools/BuildVersion.cmake
  BYPRODUCTS ${MORVANE_VERSION_CPP}
  COMMENT "Build version")
add_library(morvane_game OBJECT ${GAME_SOURCES} ${MORVANE_VERSION_CPP})
add_dependencies(morvane_game morvane_version)
target_link_libraries(morvane_game PUBLIC morvane_engine)

# The page's fonts, cut from Debian's to what the game's texts need (the character lists follow
# the tables, name lists and scenes, so the cut is made again when they change).
file(GLOB_RECURSE MORVANE_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.json
     ${CMAKE_SOURCE_DIR}/assets/*.txt)
set(MORVANE_FONT_DIR ${CMAKE_BINARY_DIR}/fonts)
set(MORVANE_FONTS ${MORVANE_FONT_DIR}/DejaVuSans.ttf ${MORVANE_FONT_DIR}/DejaVuSans-Bold.ttf
    ${MORVANE_FONT_DIR}/wqy-microhei.ttf)
add_custom_command(OUTPUT ${MORVANE_FONTS}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/web-fonts.sh ${MORVANE_FONT_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/web-fonts.sh ${CMAKE_SOURCE_DIR}/tools/web/font_chars.py ${MORVANE_TEXT_SOURCES}
  COMMENT "Cutting the page's fonts")
add_custom_target(morvane_fonts DEPENDS ${MORVANE_FONTS})

# The program: one .js loader and its .wasm, and the game's data in one preloaded package (the
# loader fetches it with progress, which the page's loading bar shows). emcc's own HTML output
# is not used: the page is ours (web/index.html).
add_executable(morvane ${CMAKE_SOURCE_DIR}/app/WebMain.cpp)
add_dependencies(morvane morvane_fonts)
target_link_libraries(morvane PRIVATE morvane_game morvane_engine)
set_target_properties(morvane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${MORVANE_SITE_DIR})
file(GLOB_RECURSE MORVANE_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET morvane APPEND PROPERTY LINK_DEPENDS ${MORVANE_ASSET_FILES} ${MORVANE_FONTS}
                                                         ${CMAKE_SOURCE_DIR}/web/pre.js)
target_link_options(morvane PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFILESYSTEM=1 -lopenal -lhtml5
  "-sEXPORTED_FUNCTIONS=['_main','_morvane_state','_morvane_page_hidden','_morvane_page_shown','_morvane_name_input']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@${MORVANE_WEB_ASSETS}"
  "SHELL:--preload-file ${MORVANE_FONT_DIR}@${MORVANE_WEB_FONTS}"
  "SHELL:--exclude-file *.py" "SHELL:--exclude-file *.md")

# The page's own files beside the program.
file(GLOB MORVANE_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.css
     ${CMAKE_SOURCE_DIR}/web/page.js)
foreach(f ${MORVANE_PAGE_FILES})
  get_filename_component(name ${f} NAME)
  configure_file(${f} ${MORVANE_SITE_DIR}/${name} COPYONLY)
endforeach()
