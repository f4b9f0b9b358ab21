# Run by the build whenever the content or the generator changed:
#   cmake -DCONTENTGEN=... -DCONTENT_DIR=... -DGENERATED_DIR=... -DDATA_DIR=... -P gamedata.cmake
# Writes the generated folder afresh (the content exactly as the generator
# makes it, which the tests read), then brings the game's data folder up to
# date from it. The data folder is also where the player's game keeps its
# progress and settings: saves.dat is never touched there, and config.xml is
# written only when it is missing.
cmake_minimum_required(VERSION 3.21)
foreach(variable CONTENTGEN CONTENT_DIR GENERATED_DIR DATA_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "gamedata.cmake: ${variable} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${GENERATED_DIR}")
execute_process(COMMAND "${CONTENTGEN}" "${CONTENT_DIR}" "${GENERATED_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gamedata.cmake: the content generator failed (${result})")
endif()
file(TOUCH "${GENERATED_DIR}/.complete")

file(GLOB_RECURSE generated LIST_DIRECTORIES false RELATIVE "${GENERATED_DIR}" "${GENERATED_DIR}/*")
foreach(name IN LISTS generated)
  set(target "${DATA_DIR}/${name}")
  if(name STREQUAL ".complete" OR name STREQUAL "saves.dat")
    continue()
  endif()
  if(name STREQUAL "config.xml" AND (EXISTS "${target}" OR IS_SYMLINK "${target}"))
    continue()
  endif()
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${GENERATED_DIR}/${name}" "${target}" ONLY_IF_DIFFERENT)
endforeach()
file(TOUCH "${DATA_DIR}/.complete")
