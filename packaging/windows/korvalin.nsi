; SPDX-License-Identifier: MIT
; The Windows installer: both programs for the current user (no
; administrator rights), a Start-menu entry, *.cil packages opening in the
; window, which extracts them, and an uninstaller that takes all of it away.
;
;   makensis -DVERSION=1.0.0.12 -DSTAGE=folder -DOUTFILE=setup.exe korvalin.nsi
; A 64-bit installer for 64-bit programs; it also runs where only 64-bit
; Windows programs can.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define APP "Korvalin"
!define PROGID "Korvalin.Package"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvalin"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Korvalin developers, MIT licence"

!define MUI_ICON "${STAGE}\korvalin.ico"
!define MUI_UNICON "${STAGE}\korvalin.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvalin.exe"
!insertmacro MUI_PAGE_WELCOME
!if /FileExists "${STAGE}\LICENSE"
  !insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!endif
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Korvalin"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\korvalin.exe"
  File "${STAGE}\korvalin-cli.exe"
  File "${STAGE}\README.md"
  !if /FileExists "${STAGE}\LICENSE"
    File "${STAGE}\LICENSE"
  !endif
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\korvalin.exe"

  ; Opening a package runs the window with it, which extracts it next to
  ; itself.
  WriteRegStr HKCU "${CLASSES}\.cil" "" "${PROGID}"
  WriteRegStr HKCU "${CLASSES}\.cil" "Content Type" "application/x-clip-gallery-package"
  WriteRegStr HKCU "${CLASSES}\.cil\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Clip gallery package"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\korvalin.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\korvalin.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvalin.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\korvalin.exe"
  Delete "$INSTDIR\korvalin-cli.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"  ; only when nothing else is in it

  Delete "$SMPROGRAMS\${APP}.lnk"

  ; .cil goes back to what it was, unless another program took it over since.
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  DeleteRegValue HKCU "${CLASSES}\.cil\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.cil\OpenWithProgids"
  ReadRegStr $0 HKCU "${CLASSES}\.cil" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.cil" ""
    DeleteRegValue HKCU "${CLASSES}\.cil" "Content Type"
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${CLASSES}\.cil"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
