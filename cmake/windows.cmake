# The game for 64-bit Windows, cross-compiled by scripts/windows.sh with
# cmake/mingw-w64-x86_64.cmake: only the game itself. The content generator,
# the tools and the tests run on the build machine; the Windows game takes
# the data folder a Linux build generated.
find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
find_package(OpenAL REQUIRED)
find_library(ALUT_LIBRARY alut REQUIRED)
find_package(OpenGL REQUIRED)
enable_language(RC)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM GAME_SOURCES ${CMAKE_SOURCE_DIR}/src/shell/main.cpp)
add_library(ambergrove_game STATIC ${GAME_SOURCES})
target_include_directories(ambergrove_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
# cmake/windows-include/irrlicht.h stands in front of the engine's header.
# FindOpenAL names the folder of al.h; the game asks for <AL/al.h>.
get_filename_component(OPENAL_ROOT_INCLUDE_DIR ${OPENAL_INCLUDE_DIR} DIRECTORY)
target_include_directories(ambergrove_game SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/cmake/windows-include
                           ${IRRLICHT_INCLUDE_DIR} ${OPENAL_ROOT_INCLUDE_DIR})
target_link_libraries(ambergrove_game PUBLIC ${IRRLICHT_LIBRARY} ${ALUT_LIBRARY} ${OPENAL_LIBRARY} OpenGL::GL)
target_compile_definitions(ambergrove_game PUBLIC AMBERGROVE_VERSION="${PROJECT_VERSION}")

# A console program: its messages go to the console it was started from
# (or one of its own), and "PAUSE" keeps a fatal one readable there.
# Its icon and version information come from a resource script compiled
# by windres: the version is the project's, the icon the one the content
# generator drew into the Linux build's generated folder (scripts/windows.sh
# names it).
set(AMBERGROVE_GENERATED_DIR "${CMAKE_SOURCE_DIR}/build/generated-data" CACHE PATH
    "The Linux build's generated data, which holds icons/ambergrove.ico")
set(AMBERGROVE_WINDOWS_ICON ${AMBERGROVE_GENERATED_DIR}/icons/ambergrove.ico)
if(NOT EXISTS ${AMBERGROVE_WINDOWS_ICON})
  message(FATAL_ERROR "No ${AMBERGROVE_WINDOWS_ICON}: build the Linux build's gamedata first")
endif()
configure_file(${CMAKE_SOURCE_DIR}/packaging/ambergrove.rc.in ${CMAKE_BINARY_DIR}/ambergrove.rc @ONLY)
set_property(SOURCE ${CMAKE_BINARY_DIR}/ambergrove.rc APPEND PROPERTY OBJECT_DEPENDS ${AMBERGROVE_WINDOWS_ICON})
add_executable(ambergrove src/shell/main.cpp ${CMAKE_BINARY_DIR}/ambergrove.rc)
target_link_libraries(ambergrove PRIVATE ambergrove_game)
