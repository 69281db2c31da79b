# Floors, lowest first. Each floor is a static library that links only the
# floors below it, and sees only their folders and its own: its include root
# is a directory of symbolic links under the build tree that holds exactly
# those folders, so an include that points up names a file that is not there
# and does not compile. Sources are picked up by glob, so a new file needs no
# edit here.
set(TANDREL_ALL_LIBRARIES "")  # highest first, so that static linking resolves downward
set(TANDREL_FLOOR_FOLDERS "")  # the folders below src/ of the floors made so far
set(TANDREL_FLOOR_ROOTS ${PROJECT_BINARY_DIR}/floors)

# Makes `root` hold a link to each folder of src/ in `folders`. A folder inside
# another (term/serial) gets a real parent directory unless the parent is a
# floor here too, whose link holds it already. Links are only ever added: a
# build tree's roots are never emptied, so nothing here can reach the sources.
function(tandrel_include_root root folders)
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS folders)
    get_filename_component(parent ${folder} DIRECTORY)
    if(parent AND parent IN_LIST folders)
      continue()
    endif()
    if(parent)
      file(MAKE_DIRECTORY ${root}/${parent})
    endif()
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# tandrel_library(name src/dir [FOLDER folder]): the library tandrel_<name> of
# the sources in src/dir. FOLDER names the floor's folder when the library is
# one part of a floor (the emulated PC's dos, bios and host parts share pc/).
function(tandrel_library name dir)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  string(REGEX REPLACE "^src/" "" folder ${dir})
  if(ARG_FOLDER)
    set(folder ${ARG_FOLDER})
  endif()
  set(folders ${TANDREL_FLOOR_FOLDERS} ${folder})
  list(REMOVE_DUPLICATES folders)
  set(root ${TANDREL_FLOOR_ROOTS}/${name})
  tandrel_include_root(${root} "${folders}")

  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  set(target tandrel_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    tandrel_unity(${target})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  # The floor's own root comes first, so every header is found through it.
  target_include_directories(${target} BEFORE ${scope} ${root})
  target_link_libraries(${target} ${scope} ${TANDREL_ALL_LIBRARIES})

  set(TANDREL_ALL_LIBRARIES ${target} ${TANDREL_ALL_LIBRARIES} PARENT_SCOPE)
  set(TANDREL_FLOOR_FOLDERS ${folders} PARENT_SCOPE)
endfunction()
