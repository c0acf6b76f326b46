# The layer rule: a target includes only headers of the libraries it links
# (directly, or through their public dependencies), a library links only
# libraries whose headers it includes, and the libraries link each other
# without a cycle. Each library's include root already keeps a
# wrong include from compiling; cmake/check_layers.py checks the rule header
# by header (two libraries in one folder, headers that include headers) on
# the graph written here, and CTest runs it with every test run.

# Every target below the directory, its own and its subdirectories'.
function(_veltrona_targets_below dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _veltrona_targets_below("${_sub}" _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# veltrona_write_layer_graph(FILE): one line a fact, tab-separated:
#   target NAME TYPE SOURCE_DIR | source NAME PATH | link NAME ITEM | interface NAME ITEM
function(veltrona_write_layer_graph file)
  _veltrona_targets_below("${PROJECT_SOURCE_DIR}" _targets)
  set(_lines "")
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_dir ${_target} SOURCE_DIR)
    string(APPEND _lines "target\t${_target}\t${_type}\t${_dir}\n")
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_batched ${_target} VELTRONA_BATCHED_SOURCES)
    if(_batched)
      list(APPEND _sources ${_batched})
    endif()
    if(_sources)
      foreach(_source IN LISTS _sources)
        string(APPEND _lines "source\t${_target}\t${_source}\n")
      endforeach()
    endif()
    foreach(_kind link interface)
      if(_kind STREQUAL "link")
        get_target_property(_items ${_target} LINK_LIBRARIES)
      else()
        get_target_property(_items ${_target} INTERFACE_LINK_LIBRARIES)
      endif()
      if(_items)
        foreach(_item IN LISTS _items)
          string(APPEND _lines "${_kind}\t${_target}\t${_item}\n")
        endforeach()
      endif()
    endforeach()
  endforeach()
  file(WRITE "${file}" "${_lines}")
endfunction()

# veltrona_layer_check(): writes the graph and adds the CTest tests of the
# rule: the check itself, the check's own test with a deliberately wrong
# include, and a wrong include that must fail to compile.
function(veltrona_layer_check)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_graph "${PROJECT_BINARY_DIR}/layer-graph.tsv")
  veltrona_write_layer_graph("${_graph}")
  set(_script "${PROJECT_SOURCE_DIR}/cmake/check_layers.py")
  add_test(NAME LayerCheck.IncludesAndLinksFollowTheLayers
           COMMAND Python3::Interpreter "${_script}" "${_graph}" "${PROJECT_SOURCE_DIR}")
  add_test(NAME LayerCheck.CatchesAWrongIncludeAndACycle
           COMMAND Python3::Interpreter "${_script}" --self-test)

  # The core may not see the screens: this include must not compile.
  add_library(layer_violation_demo OBJECT EXCLUDE_FROM_ALL "${PROJECT_SOURCE_DIR}/cmake/LayerViolationDemo.cpp")
  target_link_libraries(layer_violation_demo PRIVATE app_core)
  add_test(NAME LayerCheck.AnIncludeOfAnUnlinkedLayerDoesNotCompile
           COMMAND "${CMAKE_COMMAND}" --build "${PROJECT_BINARY_DIR}" --target layer_violation_demo)
  set_tests_properties(LayerCheck.AnIncludeOfAnUnlinkedLayerDoesNotCompile PROPERTIES
    PASS_REGULAR_EXPRESSION "app/screens/BaseViewController\\.h('|:) (No such file|file not found)")
endfunction()
