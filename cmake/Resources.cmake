# sx_embed_resources(<target> NAME <res> TYPE <type> FILE <path> [<path>...] [NAME ...])
# Compiles the given files into a source of <target> that registers each resource, by name
# and type, with the window system's resource table at start-up.  Several files of one
# resource are stored one after the other (an icon's images).  Form resources are given
# as text and turned into the binary component stream by sxres at build time.
#
# sx_add_form_resource(<target> <RESOURCE-NAME> <file.form> [CHECK])
# The form resource of a form class (TMYFORM for TMyForm) from its text form.  With CHECK
# the form is also checked against the program's classes, as sx_check_form does.
#
# sx_check_form(<program> <RESOURCE-NAME> <file.form>)
# After <program> is built, runs it with SX_CLASS_CATALOG set (it then shows nothing and
# describes the classes its forms may use) and `sxres check`s the form against that: a
# class, property or event handler the program does not have fails the build with a line
# naming the form's file and line.  The check is a target of its own in ALL,
# <program>_<RESOURCE-NAME>_check, so a failed check is run again by the next build.
#
# Both work from this source tree (add_subdirectory) and from the installed package
# (find_package(sx CONFIG)): sxres is the target sx::sxres either way, and the helper
# script lies beside this file (CMAKE_CURRENT_FUNCTION_LIST_DIR, whatever the caller's
# scope).

function(sx_add_form_resource target name file)
  cmake_parse_arguments(PARSE_ARGV 3 arg "CHECK" "" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "sx_add_form_resource: unknown arguments ${arg_UNPARSED_ARGUMENTS} (only CHECK)")
  endif()
  get_filename_component(path ${file} ABSOLUTE)
  sx_embed_resources(${target} NAME ${name} TYPE RCDATA_FORM FILE ${path})
  if(arg_CHECK)
    sx_check_form(${target} ${name} ${path})
  endif()
endfunction()

function(sx_check_form program name file)
  get_filename_component(path ${file} ABSOLUTE)
  set(catalog ${CMAKE_CURRENT_BINARY_DIR}/${program}_${name}.classes)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${program}_${name}.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E env SX_CLASS_CATALOG=${catalog} $<TARGET_FILE:${program}>
    COMMAND sx::sxres check ${path} ${catalog}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${program} sx::sxres ${path}
    VERBATIM
    COMMENT "Checking form ${name} against the classes of ${program}")
  add_custom_target(${program}_${name}_check ALL DEPENDS ${stamp})
endfunction()

function(sx_embed_resources target)
  set(entries "")
  set(depends "")
  set(args ${ARGN})
  list(LENGTH args n)
  set(i 0)
  list(GET args 1 first_name)
  while(i LESS n)
    list(GET args ${i} kw0)
    math(EXPR i1 "${i}+1")
    math(EXPR i3 "${i}+3")
    math(EXPR i5 "${i}+5")
    list(GET args ${i1} res_name)
    list(GET args ${i3} res_type)
    set(res_files "")
    set(i ${i5})
    while(i LESS n)
      list(GET args ${i} arg)
      if(arg STREQUAL "NAME")
        break()
      endif()
      list(APPEND res_files ${arg})
      math(EXPR i "${i}+1")
    endwhile()
    if(res_type STREQUAL "RCDATA_FORM")
      list(GET res_files 0 res_file)
      set(bin ${CMAKE_CURRENT_BINARY_DIR}/${target}_${res_name}.res.bin)
      add_custom_command(OUTPUT ${bin}
        COMMAND sx::sxres text2bin ${res_file} ${bin}
        DEPENDS sx::sxres ${res_file}
        COMMENT "Compiling form resource ${res_name}")
      list(APPEND entries "${res_name}|RCDATA@${res_file}|${bin}")
      list(APPEND depends ${bin})
    else()
      string(REPLACE ";" "|" joined "${res_files}")
      list(APPEND entries "${res_name}|${res_type}|${joined}")
      list(APPEND depends ${res_files})
    endif()
  endwhile()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${first_name}_resources.cpp)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/EmbedResources.cmake)
  string(REPLACE ";" "$<SEMICOLON>" entries_arg "${entries}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DENTRIES=${entries_arg}"
            -P ${script}
    VERBATIM
    DEPENDS ${depends} ${script}
    COMMENT "Embedding resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()
