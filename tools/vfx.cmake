# make_vfx: turns the effect sources under assets/fx/ into .vfx files with drawn textures.
add_executable(make_vfx ${CMAKE_CURRENT_SOURCE_DIR}/make_vfx.cpp)
