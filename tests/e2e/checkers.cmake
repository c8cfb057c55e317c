# The checkers the window's and the browser's checks drive: the program's
# own drawing on the headless backend after the same keys (design_check),
# its start screen (start_screen_check) and screenshots' pixels. They need no window, so a headless build that is
# given a built site has them too, for the browser checks (tests/CMakeLists.txt).
find_package(PNG REQUIRED)
add_library(e2e_screenshot STATIC ${CMAKE_CURRENT_LIST_DIR}/screenshot.cpp)
target_link_libraries(e2e_screenshot PUBLIC platform PNG::PNG)
add_library(e2e_keyscript STATIC ${CMAKE_CURRENT_LIST_DIR}/keyscript.cpp)
target_link_libraries(e2e_keyscript PUBLIC shell platform_headless test_common)
target_include_directories(e2e_keyscript PUBLIC ${CMAKE_CURRENT_LIST_DIR})
add_executable(design_check ${CMAKE_CURRENT_LIST_DIR}/design_check.cpp)
target_link_libraries(design_check PRIVATE e2e_keyscript e2e_screenshot)
add_executable(start_screen_check ${CMAKE_CURRENT_LIST_DIR}/start_screen_check.cpp)
target_link_libraries(start_screen_check PRIVATE shell platform_headless platform_picture
                                         e2e_screenshot)
