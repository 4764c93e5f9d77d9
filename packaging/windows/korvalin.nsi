; SPDX-License-Identifier: MIT
; The Windows installer: both programs for the current user (no
; administrator rights), a Start-menu entry, *.cil packages opening in the
; window, which extracts them, an "Extract as pictures" command on their
; menu, korvalin-cli on the user's PATH, and an uninstaller that takes all
; of it away.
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
!include "FileFunc.nsh"
!include "WordFunc.nsh"

!define APP "Korvalin"
!define PROGID "Korvalin.Package"
!define PICTURES_VERB "KorvalinExtractPictures"
!define CLASSES "Software\Classes"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvalin"
!define SHCNE_ASSOCCHANGED 0x08000000
!define PUBLISHER "Korvalin developers"
!define ENVIRONMENT "Environment"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) ${PUBLISHER}, MIT licence"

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
  File "${STAGE}\README-windows.txt"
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
  ; "Extract as pictures": the files into a folder beside the package, the
  ; drawings also as SVG, and a page showing them, opened by korvalin-cli
  ; itself. Explorer starts the command line as it is, no shell reads it:
  ; a quoted "%1" is the package's path as one argument, whatever it holds.
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\${PICTURES_VERB}" "" "Extract as pictures"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\${PICTURES_VERB}" "Icon" "$INSTDIR\korvalin.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\${PICTURES_VERB}\command" "" \
    '"$INSTDIR\korvalin-cli.exe" --convert svg --gallery -d --open "%1"'
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvalin.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0  ; in KiB

  ; korvalin-cli from any new console: the folder joins the user's PATH
  ; once, after what was there.
  ReadRegStr $0 HKCU "${ENVIRONMENT}" "Path"
  ${WordReplace} ";$0;" ";$INSTDIR;" ";" "+" $1
  ${If} $0 == ""
    WriteRegExpandStr HKCU "${ENVIRONMENT}" "Path" "$INSTDIR"
  ${ElseIf} $1 == ";$0;"
    WriteRegExpandStr HKCU "${ENVIRONMENT}" "Path" "$0;$INSTDIR"
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:${ENVIRONMENT}" /TIMEOUT=5000
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\korvalin.exe"
  Delete "$INSTDIR\korvalin-cli.exe"
  Delete "$INSTDIR\README-windows.txt"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"  ; only when nothing else is in it

  Delete "$SMPROGRAMS\${APP}.lnk"

  ; .cil goes back to what it was, unless another program took it over since.
  ; The file type's key holds its commands, "Extract as pictures" among them.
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

  ; Only this installation's folder leaves the user's PATH; the rest stays
  ; as it is.
  ReadRegStr $0 HKCU "${ENVIRONMENT}" "Path"
  ${WordReplace} ";$0;" ";$INSTDIR;" ";" "+" $1
  ${If} $1 != ";$0;"
    StrCpy $1 $1 "" 1   ; the added leading ";"
    StrCpy $1 $1 -1     ; and the trailing one
    ${If} $1 == ""
      DeleteRegValue HKCU "${ENVIRONMENT}" "Path"
    ${Else}
      WriteRegExpandStr HKCU "${ENVIRONMENT}" "Path" "$1"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:${ENVIRONMENT}" /TIMEOUT=5000
  ${EndIf}

  Call un.RemoveOwnCopy
SectionEnd

; The uninstaller runs from a copy of itself in a temporary folder
; (~nsu*.tmp), so that it can delete the installed one; that copy cannot
; delete itself while it runs. A hidden console that outlives it deletes it,
; and then the folder if nothing else is in it, retrying for half a minute.
; It deletes nothing but that one file and that one empty folder.
Function un.RemoveOwnCopy
  ${GetFileName} "$EXEDIR" $1
  StrCpy $2 $1 4
  ${If} $2 != "~nsu"
  ${OrIf} "$EXEDIR" == "$INSTDIR"
    Return  ; run in place (with _?=): nothing to clean
  ${EndIf}
  ExecShell "" "$SYSDIR\cmd.exe" \
    '/d /q /c for /l %i in (1,1,30) do @(ping -n 2 127.0.0.1 >nul & del /f /q "$EXEPATH" 2>nul & rmdir "$EXEDIR" 2>nul & if not exist "$EXEDIR" exit /b 0)' \
    SW_HIDE
FunctionEnd
