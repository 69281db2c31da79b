# What `cmake --install` puts on a BBS host: the door, the sample BBS
# generator, the caller tool and the transfer program, the manual page, and
# the examples beside the README and the licence.
include(GNUInstallDirs)

# The tools carry the door's prefix on disk, in the build tree as in bin/:
# names such as "caller" are too plain for a shared PATH. The targets keep
# their short names, so $<TARGET_FILE:hslink> and the like still find them.
set(TANDREL_TOOLS mkbbs caller hslink)
foreach(tool IN LISTS TANDREL_TOOLS)
  if(TARGET ${tool})
    set_target_properties(${tool} PROPERTIES OUTPUT_NAME tandrel-${tool})
  endif()
endforeach()

install(TARGETS tandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool IN LISTS TANDREL_TOOLS)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/doc/tandrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
