# What `cmake --install` puts on a BBS host: the door, the sample BBS
# generator, the caller tool (and the transfer program once it is built here),
# the manual page, and the examples beside the README and the licence.
include(GNUInstallDirs)

install(TARGETS tandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(tool IN ITEMS mkbbs caller hslink)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/doc/tandrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
