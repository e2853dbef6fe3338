# Stages the program's resource folders into ${LUMORA_STAGE_DATADIR} (the
# build tree's share/lumora) and installs them to <prefix>/share/lumora.
set(LUMORA_DATADIR ${CMAKE_INSTALL_DATADIR}/lumora)

add_custom_target(lumora_resources ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMORA_STAGE_DATADIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/etc ${LUMORA_STAGE_DATADIR}/etc
  COMMENT "Staging resources")

install(DIRECTORY ${LUMORA_STAGE_DATADIR}/ DESTINATION ${LUMORA_DATADIR})
