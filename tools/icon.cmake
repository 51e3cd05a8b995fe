# The desktop icon tool.
add_executable(make_icon ${CMAKE_CURRENT_LIST_DIR}/make_icon.cpp)
target_link_libraries(make_icon PRIVATE PkgConfig::RSVG pennuzzo_raw_texture_writer)
