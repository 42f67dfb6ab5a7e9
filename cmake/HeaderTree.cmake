# Per-library include trees. The code spells every include from the top of src/
# ("platform/physics/PhysicsWorld.h", "missions/GameController.h"), but no target gets src/ itself
# as an include directory: each library gets a tree of its own in the build folder, made at
# configure time of one symlink per header,
#
#   build/include/<target>/<folder>/X.h          -> src/<folder>/X.h          (public headers)
#   build/include/<target>-detail/<folder>/detail/Y.h -> src/<folder>/detail/Y.h (its detail/ headers)
#
# The public tree is a PUBLIC include directory of the target, so a program or library sees the
# headers of what it links (and of what those link PUBLIC) and nothing else: an include of a library
# it does not link fails to compile. The detail tree is PRIVATE to the library; its white-box tests
# and benchmarks link <target>_detail to see it.
#
# ns_header_tree(target FOLDERS folder... [ROOT dir]): FOLDERS are relative to ROOT (default src/).
# Only a folder's own *.h (and detail/*.h) are linked, not its other subfolders. The globs are
# checked at every build, so a header added or removed re-runs the configuration.
function(ns_header_tree target)
  cmake_parse_arguments(ARG "" "ROOT" "FOLDERS" ${ARGN})
  if(NOT ARG_ROOT)
    set(ARG_ROOT ${CMAKE_SOURCE_DIR}/src)
  endif()
  set(public_tree ${CMAKE_BINARY_DIR}/include/${target})
  set(detail_tree ${CMAKE_BINARY_DIR}/include/${target}-detail)
  # Rebuilt whole each time, so a header moved to another library leaves no link behind. The trees
  # hold only symlinks to files, which REMOVE_RECURSE removes without following.
  file(REMOVE_RECURSE ${public_tree} ${detail_tree})
  set(has_detail FALSE)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${ARG_ROOT} ${ARG_ROOT}/${folder}/*.h)
    file(GLOB details CONFIGURE_DEPENDS RELATIVE ${ARG_ROOT} ${ARG_ROOT}/${folder}/detail/*.h)
    if(NOT headers AND NOT details)
      message(FATAL_ERROR "ns_header_tree(${target}): no headers in ${ARG_ROOT}/${folder}")
    endif()
    foreach(header ${headers})
      ns_header_link(${ARG_ROOT}/${header} ${public_tree}/${header})
    endforeach()
    foreach(header ${details})
      ns_header_link(${ARG_ROOT}/${header} ${detail_tree}/${header})
      set(has_detail TRUE)
    endforeach()
  endforeach()

  target_include_directories(${target} PUBLIC ${public_tree})
  if(has_detail)
    target_include_directories(${target} PRIVATE ${detail_tree})
    add_library(${target}_detail INTERFACE)
    target_include_directories(${target}_detail INTERFACE ${detail_tree})
    target_link_libraries(${target}_detail INTERFACE ${target})
  endif()
endfunction()

function(ns_header_link source link)
  get_filename_component(dir ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${source} ${link} SYMBOLIC)
endfunction()
