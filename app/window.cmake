# The main window with its controls, lists and sequences, the boxes' seam and the
# single-instance guard; the program itself is main.cpp over it. The window draws the map on
# the QImage surface and runs the generator and the report over its lists.
add_library(krt_window STATIC
  dialogs.cpp
  form1.cpp
  line_list_model.cpp
  map_image.cpp
  radio_group.cpp
  single_instance.cpp
  spin_edit.cpp)
set_target_properties(krt_window PROPERTIES AUTOMOC ON)
target_link_libraries(krt_window PUBLIC krt_files krt_settings krt_about krt_qtsurface
                                        krt_mapview krt_generator krt_reportfile Qt6::Widgets)

add_executable(wKRT main.cpp)
target_link_libraries(wKRT PRIVATE krt_window)

# A portable install: the program keeps its files beside itself, so it goes into a folder of
# the user's own (cmake --install build --prefix ~/wKRT), with a desktop entry and icons.
include(GNUInstallDirs)
install(TARGETS wKRT RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/wkrt.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/wkrt_64.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
        RENAME wkrt.png)
install(FILES resources/wkrt_128.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME wkrt.png)
# The desktop entry names the installed program and icon by their full paths, so it works from
# whatever prefix the install was given.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(KRT_EXEC \"\${prefix}/${CMAKE_INSTALL_BINDIR}/wKRT\")
  set(KRT_ICON \"\${prefix}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps/wkrt.png\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/wkrt.desktop.in\"
                 \"\$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_DATADIR}/applications/wkrt.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${prefix}/${CMAKE_INSTALL_DATADIR}/applications/wkrt.desktop\")
")
