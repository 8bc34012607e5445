; The Windows installer, kelvorn-VERSION-setup.exe, made by scripts/package.sh:
;   makensis -DVERSION=1.2.3 -DFILES=<folder of kelvorn.exe, kelvorn-cli.exe, README.txt>
;            -DICON=<kelvorn.ico> -DOUTFILE=<setup.exe> kelvorn.nsi
; For one user, without administrator rights: the programs go to the user's own programs
; folder, the file type and the uninstaller's entry to HKEY_CURRENT_USER. /S installs and
; uninstalls silently; /D=FOLDER (last on the command line) installs elsewhere.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Integration.nsh"

!define APP_KEY "Software\Kelvorn"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvorn"
!define CLASSES "Software\Classes"
; The file type's class: .jfl names it while the association is ours.
!define PROGID "Kelvorn.jfl"
!define SHORTCUT "$SMPROGRAMS\Kelvorn.lnk"

Name "Kelvorn"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kelvorn"
InstallDirRegKey HKCU "${APP_KEY}" "InstallDir"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kelvorn"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Kelvorn ${VERSION} Setup"
VIAddVersionKey "CompanyName" "The Kelvorn developers"
VIAddVersionKey "LegalCopyright" "The Kelvorn developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kelvorn.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Kelvorn"
!insertmacro MUI_PAGE_LICENSE "${FILES}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Kelvorn"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${FILES}/kelvorn.exe"
  File "${FILES}/kelvorn-cli.exe"
  File "${FILES}/README.txt"
  File "${FILES}/LICENSE.txt"
  File "${FILES}/THIRD-PARTY-LICENSES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\kelvorn.exe" "" "$INSTDIR\kelvorn.exe" 0 \
                 SW_SHOWNORMAL "" "Pack and unpack the .jfl resource archives of Zembrola"

  ; .jfl opens in Kelvorn. The class it named before is kept, to be given back on uninstall.
  ReadRegStr $0 HKCU "${CLASSES}\.jfl" ""
  ${If} $0 != ""
  ${AndIf} $0 != "${PROGID}"
    WriteRegStr HKCU "${APP_KEY}" "PreviousJflClass" "$0"
  ${EndIf}
  WriteRegStr HKCU "${CLASSES}\.jfl" "" "${PROGID}"
  WriteRegStr HKCU "${CLASSES}\.jfl\OpenWithProgids" "${PROGID}" ""
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "Zembrola resource archive"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" "$INSTDIR\kelvorn.exe,0"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell" "" "open"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open" "" "Open with Kelvorn"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\kelvorn.exe" "%1"'
  ${NotifyShell_AssocChanged}

  WriteRegStr HKCU "${APP_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${APP_KEY}" "Version" "${VERSION}"
  ; The entry of Windows' list of installed programs.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kelvorn"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Kelvorn developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvorn.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\kelvorn.exe"
  Delete "$INSTDIR\kelvorn-cli.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-LICENSES.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files of the user's own stay where they are.
  RMDir "$INSTDIR"
  Delete "${SHORTCUT}"

  ; .jfl is given back only while it still names Kelvorn: to the class it named before, or
  ; to none. Another program that took it over since keeps it.
  ReadRegStr $0 HKCU "${CLASSES}\.jfl" ""
  ${If} $0 == "${PROGID}"
    ReadRegStr $1 HKCU "${APP_KEY}" "PreviousJflClass"
    ${If} $1 != ""
      WriteRegStr HKCU "${CLASSES}\.jfl" "" "$1"
    ${Else}
      DeleteRegValue HKCU "${CLASSES}\.jfl" ""
    ${EndIf}
  ${EndIf}
  DeleteRegValue HKCU "${CLASSES}\.jfl\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.jfl\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "${CLASSES}\.jfl"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  ${NotifyShell_AssocChanged}

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${APP_KEY}"
SectionEnd
