# The sound synthesiser: plain C++, WAV files written through libsndfile.
add_executable(make_sounds ${CMAKE_CURRENT_LIST_DIR}/make_sounds.cpp)
target_link_libraries(make_sounds PRIVATE PkgConfig::SNDFILE)
