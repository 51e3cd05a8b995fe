# The two particle effects, drawn and written by make_vfx from their sources in fx/.
foreach(name sleep smoke)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/fx/${name}.fx)
  add_custom_command(
    OUTPUT ${PENNUZZO_ASSET_DIR}/${name}.vfx
    COMMAND make_vfx ${source} ${PENNUZZO_ASSET_DIR}/${name}.vfx
    DEPENDS make_vfx ${source}
    COMMENT "Writing the ${name} effect")
  list(APPEND PENNUZZO_ASSET_OUTPUTS ${PENNUZZO_ASSET_DIR}/${name}.vfx)
endforeach()
