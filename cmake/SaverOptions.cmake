# The Linux programs' options from their one table (packaging/linux/options.json):
# the header of option tables and --help texts their parsers read
# (options/OptionTable.h in the build, target corvane_option_table), the
# settings of XScreenSaver's description (CORVANE_SAVER_XML_SETTINGS and
# CORVANE_SAVER_XML_SETTINGS_NOTE, for SaverListing.cmake) and each manual
# page's OPTIONS (CORVANE_MAN_OPTIONS_<program>). Included by the top level.

set(options_json ${PROJECT_SOURCE_DIR}/packaging/linux/options.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${options_json})
file(READ ${options_json} options_table)
set(CORVANE_OPTIONS_OUT ${PROJECT_BINARY_DIR}/options)

# How many members a JSON array has: 0 when it is not there.
function(corvane_json_count out json)
  string(JSON count ERROR_VARIABLE missing LENGTH "${json}" ${ARGN})
  if(missing)
    set(count 0)
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# A string member of an object, empty when it has none.
function(corvane_json_text out json)
  string(JSON text ERROR_VARIABLE missing GET "${json}" ${ARGN})
  if(missing)
    set(text "")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A C++ string literal of text.
function(corvane_c_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# A line of --help appended to help_text, the literal of a C++ string.
function(corvane_help_line line)
  string(REPLACE "\\" "\\\\" line "${line}")
  string(REPLACE "\"" "\\\"" line "${line}")
  set(help_text "${help_text}\n    \"${line}\\n\"" PARENT_SCOPE)
endfunction()

# The JSON array of strings at the path in ARGN, one line at a time, through
# corvane_help_line.
function(corvane_help_lines json)
  corvane_json_count(count "${json}" ${ARGN})
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(k RANGE ${last})
      string(JSON line GET "${json}" ${ARGN} ${k})
      corvane_help_line("${line}")
    endforeach()
  endif()
  set(help_text "${help_text}" PARENT_SCOPE)
endfunction()

# A manual page's text: each --option in bold, the placeholder in italics,
# the option's hyphens as roff's minus signs.
function(corvane_roff out text placeholder)
  string(REGEX MATCHALL "--[a-z][-a-z]*" names "${text}")
  list(REMOVE_DUPLICATES names)
  list(SORT names ORDER DESCENDING)  # the longer of two names that start alike first
  foreach(name IN LISTS names)
    string(REPLACE "-" "\\-" marked "${name}")
    string(REPLACE "${name}" "\\fB${marked}\\fR" text "${text}")
  endforeach()
  if(placeholder)
    string(REGEX REPLACE "(^|[^A-Za-z])${placeholder}([^A-Za-z]|$)" "\\1\\\\fI${placeholder}\\\\fR\\2" text "${text}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# "window-id" -> "WindowId", "corvane-wayland" -> "CorvaneWayland".
function(corvane_camel out name)
  string(REPLACE "-" ";" words "${name}")
  set(camel "")
  foreach(word IN LISTS words)
    string(SUBSTRING "${word}" 0 1 first)
    string(SUBSTRING "${word}" 1 -1 rest)
    string(TOUPPER "${first}" first)
    string(APPEND camel "${first}${rest}")
  endforeach()
  set(${out} "${camel}" PARENT_SCOPE)
endfunction()

string(JSON option_count LENGTH "${options_table}" options)
math(EXPR last_option "${option_count} - 1")
string(JSON program_count LENGTH "${options_table}" programs)
math(EXPR last_program "${program_count} - 1")

# Every named option once, for the enumeration the programs' code switches on.
set(option_ids "")
foreach(i RANGE ${last_option})
  corvane_json_text(name "${options_table}" options ${i} name)
  if(name)
    corvane_camel(id "${name}")
    string(APPEND option_ids "    ${id},\n")
  endif()
endforeach()

set(header "// The Linux programs' options, made by cmake/SaverOptions.cmake from
// packaging/linux/options.json: edit that table, not this file.
#pragma once

#include \"OptionParser.h\"

namespace option_table {

enum Id : int {
${option_ids}};
")

set(CORVANE_SAVER_XML_SETTINGS "")
set(xml_labels "")
foreach(p RANGE ${last_program})
  string(JSON program MEMBER "${options_table}" programs ${p})
  corvane_camel(program_id "${program}")
  string(JSON dashes GET "${options_table}" programs ${program} dashes)
  if(dashes STREQUAL "one or two")
    set(dashes OptionDashes::OneOrTwo)
  elseif(dashes STREQUAL "long two, short one")
    set(dashes OptionDashes::LongTwoShortOne)
  else()
    message(FATAL_ERROR "options.json: ${program} has dashes \"${dashes}\" (\"one or two\" or \"long two, short one\")")
  endif()
  # --help: the usage, the options' rows, the notes, a blank line between them.
  set(help_text "")
  corvane_help_lines("${options_table}" programs ${program} usage)
  corvane_help_line("")

  set(rows "")
  set(man "")
  foreach(i RANGE ${last_option})
    string(JSON programs GET "${options_table}" options ${i} programs)
    string(FIND "${programs}" "\"${program}\"" mine)
    if(mine EQUAL -1)
      continue()
    endif()
    corvane_json_text(name "${options_table}" options ${i} name)
    corvane_json_text(short "${options_table}" options ${i} short)
    corvane_json_text(value "${options_table}" options ${i} value)
    corvane_json_text(needs "${options_table}" options ${i} needs)
    corvane_json_text(label "${options_table}" options ${i} label)
    corvane_json_text(empty_is_missing "${options_table}" options ${i} empty_is_missing)
    corvane_json_count(help_count "${options_table}" options ${i} help)
    corvane_json_count(man_count "${options_table}" options ${i} man)

    if(name)
      if(value AND NOT needs)
        message(FATAL_ERROR "options.json: --${name} has a value but does not say what it needs")
      endif()
      corvane_camel(id "${name}")
      corvane_c_string(c_name "${name}")
      set(c_short nullptr)
      if(short)
        corvane_c_string(c_short "${short}")
      endif()
      set(c_needs nullptr)
      if(value)
        corvane_c_string(c_needs "${needs}")
      endif()
      if(empty_is_missing STREQUAL "ON")
        set(c_empty true)
      else()
        set(c_empty false)
      endif()
      string(APPEND rows "    {${id}, ${c_name}, ${c_short}, ${c_needs}, ${c_empty}},\n")
      set(label "--${name}")
      if(value)
        string(APPEND label " ${value}")
      endif()
    endif()

    # --help: the option in a column of 18, or of 26 when it is longer than
    # 16, then its text, the text's further lines under its first.
    string(LENGTH "${label}" label_length)
    if(label_length LESS_EQUAL 16)
      set(column 18)
    elseif(label_length LESS_EQUAL 24)
      set(column 26)
    else()
      message(FATAL_ERROR "options.json: \"${label}\" is too long for --help's column")
    endif()
    math(EXPR gap "${column} - ${label_length}")
    string(REPEAT " " ${gap} gap)
    string(REPEAT " " ${column} indent)
    if(help_count EQUAL 0)
      message(FATAL_ERROR "options.json: \"${label}\" has no help")
    endif()
    set(row "  ${label}${gap}")
    math(EXPR last "${help_count} - 1")
    foreach(k RANGE ${last})
      string(JSON line GET "${options_table}" options ${i} help ${k})
      corvane_help_line("${row}${line}")
      set(row "  ${indent}")
    endforeach()

    if(name AND man_count GREATER 0)
      string(REPLACE "-" "\\-" roff_name "${name}")
      if(value)
        string(APPEND man ".TP\n.BI \\-\\-${roff_name} \" ${value}\"\n")
      else()
        string(APPEND man ".TP\n.B \\-\\-${roff_name}\n")
      endif()
      math(EXPR last "${man_count} - 1")
      foreach(k RANGE ${last})
        string(JSON line GET "${options_table}" options ${i} man ${k})
        corvane_roff(line "${line}" "${value}")
        string(APPEND man "${line}\n")
      endforeach()
    endif()

    string(JSON setting ERROR_VARIABLE no_setting GET "${options_table}" options ${i} xscreensaver_boolean)
    if(NOT no_setting AND program STREQUAL "corvane")
      string(JSON setting_id GET "${setting}" id)
      string(JSON setting_label GET "${setting}" label)
      string(JSON setting_arg GET "${setting}" arg)
      string(APPEND CORVANE_SAVER_XML_SETTINGS
        "  <boolean id=\"${setting_id}\" _label=\"${setting_label}\" arg-${setting_arg}=\"--${name}\"/>\n")
      list(APPEND xml_labels "${setting_label}")
    endif()
  endforeach()

  corvane_help_line("")
  corvane_help_lines("${options_table}" programs ${program} notes)
  string(APPEND header "
inline constexpr OptionRow k${program_id}[] = {
${rows}};
inline constexpr OptionDashes k${program_id}Dashes = ${dashes};
inline constexpr char k${program_id}Help[] =${help_text};
")
  string(MAKE_C_IDENTIFIER "${program}" program_var)
  string(REGEX REPLACE "\n$" "" man "${man}")
  set(CORVANE_MAN_OPTIONS_${program_var} "${man}")
endforeach()
string(APPEND header "
}  // namespace option_table
")

# What XScreenSaver's description says of its settings: the check boxes, and
# their names for the file's first comment.
string(REGEX REPLACE "\n$" "" CORVANE_SAVER_XML_SETTINGS "${CORVANE_SAVER_XML_SETTINGS}")
list(LENGTH xml_labels xml_label_count)
list(JOIN xml_labels ", " xml_labels)
if(xml_label_count EQUAL 1)
  set(CORVANE_SAVER_XML_SETTINGS_NOTE "its one option (${xml_labels})")
else()
  set(CORVANE_SAVER_XML_SETTINGS_NOTE "its options (${xml_labels})")
endif()

# Rewritten only when it changes, so that a new configuration rebuilds nothing.
set(header_file ${CORVANE_OPTIONS_OUT}/OptionTable.h)
set(old_header "")
if(EXISTS ${header_file})
  file(READ ${header_file} old_header)
endif()
if(NOT old_header STREQUAL header)
  file(WRITE ${header_file} "${header}")
endif()

add_library(corvane_option_table INTERFACE)
target_include_directories(corvane_option_table INTERFACE ${CORVANE_OPTIONS_OUT})
target_link_libraries(corvane_option_table INTERFACE corvane_saver)
