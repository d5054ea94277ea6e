# Included by the top level on Windows, before CPack.
# The portable zip and the 64-bit installer (cpack -G ZIP / -G NSIS).
set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_VERBATIM_VARIABLES ON)  # the NSIS commands below hold quotes
set(CPACK_PACKAGE_FILE_NAME QX770_GView-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY QX770_GView)
# The installer's name, also the Start-menu folder it makes (one folder
# whatever the version, which the next version replaces).
set(CPACK_NSIS_PACKAGE_NAME "QX770_GView")
set(CPACK_NSIS_DISPLAY_NAME "QX770_GView")
set(CPACK_NSIS_INSTALLED_ICON_NAME QX770_GView.exe)
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_LIST_DIR}/QX770_GView.ico)  # the installer's own
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_CURRENT_LIST_DIR}/QX770_GView.ico)
set(CPACK_NSIS_MENU_LINKS QX770_GView.exe "QX770_GView")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# 64-bit: Program Files, not Program Files (x86), and a stub that a 64-bit
# wine runs. makensis takes the target before the script.
set(CPACK_NSIS_EXECUTABLE ${CMAKE_CURRENT_LIST_DIR}/makensis-amd64.sh)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# .DAT files open in the viewer.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  WriteRegStr SHCTX "Software\Classes\.DAT\OpenWithProgids" "QX770_GView.DAT" ""
  ReadRegStr $0 SHCTX "Software\Classes\.DAT" ""
  StrCmp $0 "" 0 +2
    WriteRegStr SHCTX "Software\Classes\.DAT" "" "QX770_GView.DAT"
  WriteRegStr SHCTX "Software\Classes\QX770_GView.DAT" "" "QX770 log"
  WriteRegStr SHCTX "Software\Classes\QX770_GView.DAT\shell\open\command" "" '"$INSTDIR\QX770_GView.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\QX770_GView.exe\SupportedTypes" ".DAT" ""
]=])
# The uninstaller leaves nothing the installer or the program made: the
# keys it made (those another program shares only when empty) and the
# settings files the program writes beside itself where it may.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  DeleteRegValue SHCTX "Software\Classes\.DAT\OpenWithProgids" "QX770_GView.DAT"
  ReadRegStr $0 SHCTX "Software\Classes\.DAT" ""
  StrCmp $0 "QX770_GView.DAT" 0 +2
    DeleteRegValue SHCTX "Software\Classes\.DAT" ""
  DeleteRegKey /ifempty SHCTX "Software\Classes\.DAT\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.DAT"
  DeleteRegKey SHCTX "Software\Classes\QX770_GView.DAT"
  DeleteRegKey SHCTX "Software\Classes\Applications\QX770_GView.exe"
  Delete "$INSTDIR\Folder.CFG"
  Delete "$INSTDIR\ChartColor.CFG"
  Delete "$INSTDIR\UseItem.CFG"
  Delete "$INSTDIR\PrintMargin.CFG"
  Delete "$INSTDIR\Tolerance.CFG"
  Delete "$INSTDIR\ToleranceBand.CFG"
  Delete "$INSTDIR\ReportFields.CFG"
]=])
# The vendor's key holds only the install folder's key, which the
# uninstaller removes last of all: the empty vendor key goes after it.
set(CPACK_NSIS_DEFINES "Function un.onUninstSuccess\n  DeleteRegKey /ifempty SHCTX \"Software\\${QX770_VENDOR}\"\nFunctionEnd\n")
