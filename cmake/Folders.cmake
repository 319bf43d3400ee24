# The layers' libraries each declare their own include folder (platform/include,
# classlib/include), and their src/ stays private.  The program's units and the leaves
# (tests, benchmarks, fuzzers) include each other by folder name instead
# ("tree_view/sxTreeView.h", "tests/platform/TestWindow.h").  Their include root is a
# folder of links in the build tree holding just those folders: the project's root would
# open every layer's private sources to them as well.
set(SX_FOLDER_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${SX_FOLDER_INCLUDE_DIR})
foreach(folder tree_view component_class main_window tests bench fuzz)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${SX_FOLDER_INCLUDE_DIR}/${folder} SYMBOLIC)
endforeach()
add_library(sx_folders INTERFACE)
add_library(sx::folders ALIAS sx_folders)
target_include_directories(sx_folders INTERFACE ${SX_FOLDER_INCLUDE_DIR})
