# cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DVERSION=... -P check_install.cmake
# Installs the build into an empty PREFIX and checks what a desktop needs.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
    bin/QX770_GView
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/icons/hicolor/48x48/apps/${APP_ID}.png
    share/icons/hicolor/256x256/apps/${APP_ID}.png)
find_program(CHMCMD chmcmd)
if(CHMCMD)
  list(APPEND expected share/qx770-gview/Help/QX770_GView_ENG.chm share/qx770-gview/Help/html/index.html)
endif()
foreach(path ${expected})
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()

# The desktop entry passes the file to the program and claims no MIME type.
file(READ ${PREFIX}/share/applications/${APP_ID}.desktop entry)
if(NOT entry MATCHES "\nExec=QX770_GView %f\n" OR NOT entry MATCHES "\nIcon=${APP_ID}\n" OR entry MATCHES "MimeType")
  message(FATAL_ERROR "desktop entry: want Exec=QX770_GView %f, Icon=${APP_ID}, no MimeType:\n${entry}")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/${APP_ID}.desktop
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate rejects the desktop entry")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli rejects the metadata")
  endif()
endif()

# The icons are pictures of the sizes their folders say.
find_program(IDENTIFY identify)
if(IDENTIFY)
  foreach(size 48 256)
    execute_process(COMMAND ${IDENTIFY} -format "%m %wx%h" ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png
                    OUTPUT_VARIABLE found)
    if(NOT found STREQUAL "PNG ${size}x${size}")
      message(FATAL_ERROR "icon ${size}: ${found}")
    endif()
  endforeach()
endif()

# The installed program runs.
execute_process(COMMAND ${PREFIX}/bin/QX770_GView --version OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "QX770_GView ${VERSION}\n")
  message(FATAL_ERROR "installed QX770_GView --version: ${rc} ${out}")
endif()
