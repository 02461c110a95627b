# What a Windows user unpacks (`cpack -G ZIP`) or installs (`cpack -G NSIS`): lightness.exe in one
# folder with every DLL it loads (Qt6Svg.dll among them: the pictures are written as SVG), and the
# plugins Qt looks for beside the program: the platforms (the Windows window system, and the
# minimal one on which --report draws its pictures, with the system's fonts, without a window) and
# the styles. Writing SVG
# and PNG needs no plugin: QSvgGenerator is in Qt6Svg.dll and PNG in Qt6Gui.dll; Qt's SVG
# image-format and icon plugins only read SVG, which the program never does.
install(TARGETS lightness RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
              $<TARGET_FILE:Qt6::QMinimalIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# The DLLs are found by reading which ones the program and the plugins import, so that a Qt module
# the program comes to link needs no line here.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE LIGHTNESS_GCC_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE LIGHTNESS_PTHREAD_DLL OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(LIGHTNESS_GCC_DLLS "${LIGHTNESS_GCC_DLL}" DIRECTORY)
get_filename_component(LIGHTNESS_PTHREAD_DLLS "${LIGHTNESS_PTHREAD_DLL}" DIRECTORY)
install(CODE "
    set(LIGHTNESS_OBJDUMP \"${CMAKE_OBJDUMP}\")
    set(LIGHTNESS_BINARIES \"$<TARGET_FILE:lightness>\"
        \"$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>\"
        \"$<TARGET_FILE:Qt6::QMinimalIntegrationPlugin>\"
        \"$<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>\")
    set(LIGHTNESS_DLL_FOLDERS \"$<TARGET_FILE_DIR:Qt6::Core>\" \"${LIGHTNESS_GCC_DLLS}\"
        \"${LIGHTNESS_PTHREAD_DLLS}\")
    include(\"${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/copy_dlls.cmake\")
")

set(CPACK_SYSTEM_NAME windows-x64)
set(CPACK_GENERATOR ZIP NSIS)
# The Start menu's entry in the language of the Windows it is installed on: Japanese on a Japanese
# Windows, English elsewhere (the program itself follows the user's language the same way). NSIS
# sets $LANGUAGE from the user's language among the installer's own, Japanese among them. The
# uninstaller removes whichever stands. (Written here rather than by CPACK_PACKAGE_EXECUTABLES,
# which knows one name only; the backslashes pass through two configure steps.)
set(CPACK_NSIS_CREATE_ICONS_EXTRA "
  StrCmp $LANGUAGE 1041 0 lightnessInEnglish
    CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\明るさの対比実験.lnk' '$INSTDIR\\lightness.exe'
    Goto lightnessNamed
  lightnessInEnglish:
    CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Lightness contrast.lnk' '$INSTDIR\\lightness.exe'
  lightnessNamed:
")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "
  Delete '$SMPROGRAMS\\$MUI_TEMP\\明るさの対比実験.lnk'
  Delete '$SMPROGRAMS\\$MUI_TEMP\\Lightness contrast.lnk'
")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_DISPLAY_NAME "明るさの対比実験")
set(CPACK_NSIS_PACKAGE_NAME "明るさの対比実験")
set(CPACK_NSIS_MUI_FINISHPAGE_RUN lightness.exe)
# A 64-bit installer for a 64-bit program (it runs where 32-bit programs cannot, as under a Wine
# without its 32-bit half), in Windows' own Unicode for the Japanese names above.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
