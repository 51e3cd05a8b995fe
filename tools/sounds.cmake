# The sound synthesiser: plain C++, no libraries.
add_executable(make_sounds ${CMAKE_CURRENT_LIST_DIR}/make_sounds.cpp)
