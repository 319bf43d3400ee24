# sx_embed_resources(<target> NAME <res> TYPE <type> FILE <path> [<path>...] [NAME ...])
# Compiles the given files into a source of <target> that registers each resource, by name
# and type, with the window system's resource table at start-up.  Several files of one
# resource are stored one after the other (an icon's images).  Form resources are given
# as text and turned into the binary component stream by sxres at build time.
function(sx_embed_resources target)
  set(entries "")
  set(depends "")
  set(args ${ARGN})
  list(LENGTH args n)
  set(i 0)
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
      get_filename_component(base ${res_file} NAME_WE)
      set(bin ${CMAKE_CURRENT_BINARY_DIR}/${base}.res.bin)
      add_custom_command(OUTPUT ${bin}
        COMMAND sxres text2bin ${res_file} ${bin}
        DEPENDS sxres ${res_file}
        COMMENT "Compiling form resource ${res_name}")
      list(APPEND entries "${res_name}|RCDATA|${bin}")
      list(APPEND depends ${bin})
    else()
      string(REPLACE ";" "|" joined "${res_files}")
      list(APPEND entries "${res_name}|${res_type}|${joined}")
      list(APPEND depends ${res_files})
    endif()
  endwhile()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  string(REPLACE ";" "$<SEMICOLON>" entries_arg "${entries}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DENTRIES=${entries_arg}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    VERBATIM
    DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources of ${target}")
  target_sources(${target} PRIVATE ${out})
endfunction()
