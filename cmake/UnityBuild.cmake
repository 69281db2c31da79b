# Most source files are short and spend their compile time parsing the same
# headers and generating the same inline code; compiled in batches, a library
# or test program does that once per batch. TANDREL_UNITY_BATCH sets the files
# per batch (0: each file alone, which also shows a file that lacks an include).
set(TANDREL_UNITY_BATCH 16 CACHE STRING "Source files per unity batch; 0 compiles each file alone")

# Files kept out of every batch: each declares a file-local name that a header
# of its target declares too (pc::Clock), names the test framework's
# namespace where another file opens one of that name inside its own, or
# takes through a header constants that other files of its program define
# file-local.
set(TANDREL_UNITY_ALONE
  src/pc/archive_description.cpp
  tests/transfer/upload_test_test.cpp
  tests/e2e/nodes_transfer_test.cpp
  tests/e2e/nodes_uploads_test.cpp)
list(TRANSFORM TANDREL_UNITY_ALONE PREPEND ${PROJECT_SOURCE_DIR}/)

# The names a source file declares at namespace scope (the house style does
# not indent inside a namespace): its types, constants, aliases and free
# functions. Two files that share one never meet in a batch. A clash is not
# always an error there: two file-local functions of one name but different
# parameters become overloads, and a call could silently take the other's.
function(tandrel_unity_names source out)
  # Semicolons and brackets would split or join the lines of a CMake list.
  file(READ ${source} content)
  string(REPLACE ";" " " content "${content}")
  string(REPLACE "[" "(" content "${content}")
  string(REPLACE "]" ")" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[A-Za-z_]")
      continue()
    endif()
    if(line MATCHES "^(namespace|template|extern|return|public|private|protected)[^A-Za-z0-9_]"
       OR line MATCHES "^[A-Z][A-Z0-9_]*\\(")
      continue()
    endif()
    if(line MATCHES "^(struct|class|union|enum)( class| struct)? +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_3})
    elseif(line MATCHES "(^|[^:A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*) *[(={]")
      list(APPEND names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# tandrel_unity(target): compiles the target's sources in batches of files
# that declare no name in common. A file with a using-directive at namespace
# scope stays alone, as the directive would reach into the files after it.
function(tandrel_unity target)
  if(NOT TANDREL_UNITY_BATCH GREATER 0)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_target_property(sources ${target} SOURCES)
  set(batches 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source IN_LIST TANDREL_UNITY_ALONE)
      continue()
    endif()
    file(STRINGS ${source} directives REGEX "^using namespace ")
    if(directives)
      continue()
    endif()
    tandrel_unity_names(${source} names)
    set(chosen "")
    foreach(batch RANGE ${batches})
      list(LENGTH batch_${batch}_files count)
      if(count GREATER_EQUAL TANDREL_UNITY_BATCH)
        continue()
      endif()
      set(clash FALSE)
      foreach(name IN LISTS names)
        if(name IN_LIST batch_${batch}_names)
          set(clash TRUE)
          break()
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${batch})
        break()
      endif()
    endforeach()
    if(chosen STREQUAL "")
      math(EXPR batches "${batches} + 1")
      set(chosen ${batches})
    endif()
    list(APPEND batch_${chosen}_files ${source})
    list(APPEND batch_${chosen}_names ${names})
    set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP batch_${chosen})
  endforeach()
endfunction()
