# The seven sound effects, synthesised by tools/make_sounds.cpp (its recipes live there).
set(PENNUZZO_SOUND_FILES laugh.wav notify.wav question.wav right.wav wrong_1.wav wrong_2.wav wrong_3.wav)
set(PENNUZZO_SOUND_OUTPUTS "")
foreach(name ${PENNUZZO_SOUND_FILES})
  list(APPEND PENNUZZO_SOUND_OUTPUTS ${PENNUZZO_ASSET_DIR}/${name})
endforeach()
add_custom_command(
  OUTPUT ${PENNUZZO_SOUND_OUTPUTS}
  COMMAND make_sounds ${PENNUZZO_ASSET_DIR}
  DEPENDS make_sounds
  COMMENT "Synthesising the sound effects")
list(APPEND PENNUZZO_ASSET_OUTPUTS ${PENNUZZO_SOUND_OUTPUTS})
