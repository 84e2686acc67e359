# The library's exported symbols, read from the rows of engine/operations.def,
# so that every export list for a linker is a view of the same table.
#
# refdll_exported_symbols(<def file> <plain> <itanium> <microsoft>) sets three
# lists: the plain (extern "C") names, with the host API's functions of
# api/refdll_host.h, and for the decorated exports their names
# as the Itanium C++ ABI and as the Microsoft C++ ABI mangle the declared forms,
# index for index.

# Writes a file only when its content changes, so that nothing relinks for
# nothing. (file(CONFIGURE) would read the Microsoft names' "@...@" as variables.)
function(_refdll_write_if_changed path content)
  file(WRITE "${path}.new" "${content}")
  file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.new")
endfunction()

function(_refdll_itanium_name text out)
  string(LENGTH "${text}" length)
  set(${out} "${length}${text}" PARENT_SCOPE)
endfunction()

# The functions of the host API, read from their declarations in its header.
set(_refdll_host_header "${CMAKE_CURRENT_LIST_DIR}/../api/refdll_host.h")
function(_refdll_host_functions out)
  file(STRINGS "${_refdll_host_header}" declarations REGEX "^REFDLL_EXPORT ")
  set(names)
  foreach(declaration IN LISTS declarations)
    if(NOT declaration MATCHES "[ *](refdll_[a-z_]+)\\(")
      message(FATAL_ERROR "refdll_host.h: no function in ${declaration}")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_refdll_host_header}")
endfunction()

function(refdll_exported_symbols def_file plain_out itanium_out microsoft_out)
  file(STRINGS "${def_file}" rows REGEX "^REFDLL_[A-Z_]+\\(")
  _refdll_host_functions(host)
  set(plain refdll_load refdll_unload ${host})
  set(itanium)
  set(microsoft)
  _refdll_itanium_name(refdll_handle handle)
  _refdll_itanium_name(RefrigerantProperties namespace)
  foreach(row IN LISTS rows)
    string(REGEX MATCH "^REFDLL_([A-Z_]+)\\((.*)\\)$" matched "${row}")
    set(shape "${CMAKE_MATCH_1}")
    string(REPLACE ", " ";" fields "${CMAKE_MATCH_2}")
    if(shape STREQUAL "UNUSED")
      continue()
    elseif(shape STREQUAL "QUERY")
      list(GET fields 3 name)
      list(APPEND plain ${name})
    elseif(shape MATCHES "^(ONE_INPUT|TWO_INPUTS|FOUR_INPUTS)$")
      list(GET fields 2 name)
      list(APPEND plain ${name})
    elseif(shape STREQUAL "WITH_STATUS")
      # double name(refdll_handle*, double, double, int&)
      list(GET fields 2 name)
      _refdll_itanium_name(${name} mangled)
      list(APPEND itanium "_Z${mangled}P${handle}ddRi")
      list(APPEND microsoft "?${name}@@YANPEAUrefdll_handle@@NNAEAH@Z")
    elseif(shape MATCHES "^(BUNDLE|BUNDLE_NO_STATUS|FOUR_INPUT_BUNDLE)$")
      # void name(refdll_handle*, double..., RefrigerantProperties::Record*)
      list(GET fields 2 linkage)
      list(GET fields 3 name)
      if(shape STREQUAL "FOUR_INPUT_BUNDLE")
        list(GET fields 4 record)
        set(doubles 4)
      else()
        list(GET fields 6 record)
        set(doubles 2)
      endif()
      if(linkage STREQUAL "plain")
        list(APPEND plain ${name})
      else()
        string(REPEAT d ${doubles} itanium_doubles)
        string(REPEAT N ${doubles} microsoft_doubles)
        _refdll_itanium_name(${name} mangled)
        _refdll_itanium_name(${record} mangled_record)
        list(APPEND itanium "_Z${mangled}P${handle}${itanium_doubles}PN${namespace}${mangled_record}E")
        list(APPEND microsoft
             "?${name}@@YAXPEAUrefdll_handle@@${microsoft_doubles}PEAU${record}@RefrigerantProperties@@@Z")
      endif()
    else()
      message(FATAL_ERROR "operations.def: unknown row ${row}")
    endif()
  endforeach()
  set(${plain_out} ${plain} PARENT_SCOPE)
  set(${itanium_out} ${itanium} PARENT_SCOPE)
  set(${microsoft_out} ${microsoft} PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def_file}")
endfunction()

# A linker version script that exports exactly the library's interface, for
# ELF platforms.
function(refdll_write_version_script def_file script)
  refdll_exported_symbols("${def_file}" plain itanium microsoft)
  list(JOIN plain ";\n    " listed_plain)
  list(JOIN itanium ";\n    " listed_itanium)
  _refdll_write_if_changed("${script}"
    "{\n  global:\n    ${listed_plain};\n    ${listed_itanium};\n  local: *;\n};\n")
endfunction()

# For Windows: the library's exports under the names that hosts built with the
# Microsoft ABI link against, and the import libraries for both kinds of host.
#   <link def>       module definition for linking the DLL with GNU ld: each
#                    decorated export under its Microsoft name, aliasing the
#                    Itanium-mangled function that MinGW compiled
#   <gnu implib def> for dlltool: an import library whose Itanium symbols import
#                    the Microsoft names, for MinGW hosts
#   <msvc implib def> the Microsoft names as they are, for refdll.lib
function(refdll_write_module_definitions def_file link_def gnu_implib_def msvc_implib_def)
  refdll_exported_symbols("${def_file}" plain itanium microsoft)
  set(link "LIBRARY refdll.dll\nEXPORTS\n")
  set(gnu "LIBRARY refdll.dll\nEXPORTS\n")
  set(msvc "LIBRARY refdll.dll\nEXPORTS\n")
  foreach(name IN LISTS plain)
    string(APPEND link "  ${name}\n")
    string(APPEND gnu "  ${name}\n")
    string(APPEND msvc "  ${name}\n")
  endforeach()
  foreach(itanium_name microsoft_name IN ZIP_LISTS itanium microsoft)
    string(APPEND link "  \"${microsoft_name}\" = ${itanium_name}\n")
    string(APPEND gnu "  ${itanium_name} == \"${microsoft_name}\"\n")
    string(APPEND msvc "  ${microsoft_name}\n")
  endforeach()
  _refdll_write_if_changed("${link_def}" "${link}")
  _refdll_write_if_changed("${gnu_implib_def}" "${gnu}")
  _refdll_write_if_changed("${msvc_implib_def}" "${msvc}")
endfunction()
