# The window tests' program, built alike for Linux (tests/window) and for
# Windows (tests/windows-build), which each run it their own way.
find_package(Qt6 REQUIRED COMPONENTS Gui Test)
set(dir ${PROJECT_SOURCE_DIR}/tests/window)
add_executable(window_tests ${dir}/Unit1_test.cpp ${dir}/Announced.h ${dir}/Announced.cpp ${dir}/RunHeadless.h)
# Qt 6.8 brought the event that the window announces by (window/Announcement.h).
if(Qt6_VERSION VERSION_GREATER_EQUAL 6.8)
  target_sources(window_tests PRIVATE ${dir}/AnnouncementEventsQt68.cpp)
else()
  target_sources(window_tests PRIVATE ${dir}/AnnouncementEventsBeforeQt68.cpp)
endif()
# The behaviours this test shares with the web page. Wine maps the Unix root
# to the current drive, so the path reads as it is there too.
target_compile_definitions(window_tests PRIVATE CALC_BEHAVIOURS="${PROJECT_SOURCE_DIR}/tests/behaviours.json")
set_target_properties(window_tests PROPERTIES AUTOMOC ON)
# The platform's accessibility is switched on as Qt's own tests do it.
target_link_libraries(window_tests PRIVATE calc_window Qt6::Test Qt6::GuiPrivate)
