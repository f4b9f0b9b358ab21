# The files that go out with every package, made from the one version in
# CMakeLists.txt and the hand-written CHANGELOG.md and licences, so that no
# version or licence text is written twice:
#   changelog.gz     Debian's changelog of a native package, newest first
#   copyright        Debian's machine-readable copyright file with the full
#                    licence texts (an install outside Debian has no
#                    /usr/share/common-licenses to point at)
#   ambergrove.6.gz  the manual page with the version and the release date
#   io.github.ambergrove.Ambergrove.metainfo.xml
#                    what software centres show, with the release list
# Run by the build: cmake -DSOURCE_DIR=.. -DOUTPUT_DIR=.. -DVERSION=..
#   -DMAINTAINER=.. -P release_files.cmake
cmake_minimum_required(VERSION 3.18)

# 1. The releases of CHANGELOG.md: RELEASES holds their indexes, newest
#    first; RELEASE_<i>_VERSION, _DATE (YYYY-MM-DD) and _ITEMS (each item's
#    lines joined by newlines).
file(READ ${SOURCE_DIR}/CHANGELOG.md changes)
if(changes MATCHES ";")
  message(FATAL_ERROR "CHANGELOG.md: a semicolon would split the lines here; write it otherwise")
endif()
string(REPLACE "\n" ";" lines "${changes}")
set(RELEASES)
set(count 0)
set(item "")
macro(end_item)
  if(NOT item STREQUAL "")
    list(APPEND RELEASE_${count}_ITEMS "${item}")
    set(item "")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    end_item()
    math(EXPR count "${count} + 1")
    list(APPEND RELEASES ${count})
    set(RELEASE_${count}_VERSION ${CMAKE_MATCH_1})
    set(RELEASE_${count}_YEAR ${CMAKE_MATCH_2})
    set(RELEASE_${count}_MONTH ${CMAKE_MATCH_3})
    set(RELEASE_${count}_DAY ${CMAKE_MATCH_4})
    set(RELEASE_${count}_DATE ${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4})
    set(RELEASE_${count}_ITEMS)
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is not \"## VERSION (YYYY-MM-DD)\"")
  elseif(count GREATER 0 AND line MATCHES "^- (.*)$")
    end_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(count GREATER 0 AND line MATCHES "^  (.*)$" AND NOT item STREQUAL "")
    string(APPEND item "\n${CMAKE_MATCH_1}")
  else()
    end_item()
  endif()
endforeach()
end_item()
if(count EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md names no release")
endif()
if(NOT RELEASE_1_VERSION STREQUAL VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest release is ${RELEASE_1_VERSION}, the project's version ${VERSION}: "
                      "add a \"## ${VERSION} (date)\" section at its top")
endif()
foreach(i IN LISTS RELEASES)
  if(NOT RELEASE_${i}_ITEMS)
    message(FATAL_ERROR "CHANGELOG.md: release ${RELEASE_${i}_VERSION} lists no change")
  endif()
endforeach()

# 2. Debian's changelog wants the day of the week (Zeller's congruence).
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(day_names Sat Sun Mon Tue Wed Thu Fri)
function(rfc2822_date year month day result)
  math(EXPR m "${month}")
  math(EXPR d "${day}")
  math(EXPR y "${year}")
  if(m LESS 3)
    math(EXPR m "${m} + 12")
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${d} + (13 * (${m} + 1)) / 5 + ${y} % 100 + (${y} % 100) / 4 + (${y} / 100) / 4 + 5 * (${y} / 100)) % 7")
  list(GET day_names ${weekday} day_name)
  math(EXPR month_index "${month} - 1")
  list(GET month_names ${month_index} month_name)
  set(${result} "${day_name}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# A file written with gzip -9n (no name, no time stamp), as Debian asks.
function(write_gzipped path text)
  file(WRITE ${path} "${text}")
  execute_process(COMMAND gzip -9nf ${path} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${path} failed")
  endif()
endfunction()

set(debian_changelog "")
foreach(i IN LISTS RELEASES)
  string(APPEND debian_changelog "ambergrove (${RELEASE_${i}_VERSION}) unstable; urgency=medium\n\n")
  foreach(entry IN LISTS RELEASE_${i}_ITEMS)
    string(REPLACE "\n" "\n    " entry "${entry}")
    string(APPEND debian_changelog "  * ${entry}\n")
  endforeach()
  rfc2822_date(${RELEASE_${i}_YEAR} ${RELEASE_${i}_MONTH} ${RELEASE_${i}_DAY} date)
  string(APPEND debian_changelog "\n -- ${MAINTAINER}  ${date}\n\n")
endforeach()
string(REGEX REPLACE "\n\n$" "\n" debian_changelog "${debian_changelog}")
file(MAKE_DIRECTORY ${OUTPUT_DIR})
write_gzipped(${OUTPUT_DIR}/changelog "${debian_changelog}")

# 3. The copyright file: packaging/copyright.in with each licence's text put
#    in as Debian's format wants it (one space in front, "." for a blank line).
function(debian_licence_text file result)
  file(READ ${SOURCE_DIR}/${file} text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
debian_licence_text(LICENSE ZLIB_TEXT)
debian_licence_text(LICENSE.content CC0_TEXT)
debian_licence_text(LICENSE.fonts FONTS_TEXT)
configure_file(${SOURCE_DIR}/packaging/copyright.in ${OUTPUT_DIR}/copyright @ONLY)

# 4. The manual page, dated with the newest release.
set(PROJECT_VERSION ${VERSION})
set(RELEASE_DATE ${RELEASE_1_DATE})
configure_file(${SOURCE_DIR}/packaging/ambergrove.6.in ${OUTPUT_DIR}/ambergrove.6 @ONLY)
file(READ ${OUTPUT_DIR}/ambergrove.6 page)
file(REMOVE ${OUTPUT_DIR}/ambergrove.6)
write_gzipped(${OUTPUT_DIR}/ambergrove.6 "${page}")

# 5. The software centre's metadata, its releases those of CHANGELOG.md.
function(xml_text text result)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\n" " " text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()
set(RELEASES_XML "")
foreach(i IN LISTS RELEASES)
  string(APPEND RELEASES_XML "    <release version=\"${RELEASE_${i}_VERSION}\" date=\"${RELEASE_${i}_DATE}\">\n"
                             "      <description>\n        <ul>\n")
  foreach(entry IN LISTS RELEASE_${i}_ITEMS)
    xml_text("${entry}" entry)
    string(APPEND RELEASES_XML "          <li>${entry}</li>\n")
  endforeach()
  string(APPEND RELEASES_XML "        </ul>\n      </description>\n    </release>\n")
endforeach()
string(REGEX REPLACE "\n$" "" RELEASES_XML "${RELEASES_XML}")
configure_file(${SOURCE_DIR}/packaging/io.github.ambergrove.Ambergrove.metainfo.xml.in
               ${OUTPUT_DIR}/io.github.ambergrove.Ambergrove.metainfo.xml @ONLY)
