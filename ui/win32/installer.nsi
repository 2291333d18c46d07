; The installer of pQZ.exe: Program Files (or the folder of an earlier install), a Start-menu
; entry and an uninstaller entry.
; makensis -DVERSION=1.0 -DVERSION_NUMBERS=1.0.0.0 -DEXE=path/to/pQZ.exe -DICON=path/to/icon.ico
;          -DOUTFILE=Setup.exe -DTEXTS=path/to/texts.nsh (PRODUCT and the TEXT_ defines, from
;          texts/catalog.inc); scripts/package-windows.sh gives them all
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "${TEXTS}"
!include "FileFunc.nsh"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QZ-Rechner"
; Held by every running pQZ.exe (kRunningMutex in ui/win32/program.h).
!define RUNNING_MUTEX "QZ-Rechner.pQZ.running"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\QZ-Rechner"
; An earlier install is upgraded where it is, also one put elsewhere with /D= (which still
; wins when given): its uninstall entry holds the folder.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails nevershow
VIProductVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} – Installation"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "QZ-Projekt"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\German.nlf"

; A running copy is neither replaced nor removed: the message (skipped when silent), then
; exit code 2. Checked at the start and again right before the files are touched.
!macro REFUSE_WHILE_RUNNING MESSAGE
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    StrCmp $0 0 +5
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
    SetErrorLevel 2
    Quit
!macroend

Function .onInit
    !insertmacro REFUSE_WHILE_RUNNING "${TEXT_INSTALL_RUNNING}"
FunctionEnd

Function un.onInit
    !insertmacro REFUSE_WHILE_RUNNING "${TEXT_UNINSTALL_RUNNING}"
FunctionEnd

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    !insertmacro REFUSE_WHILE_RUNNING "${TEXT_INSTALL_RUNNING}"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "/oname=pQZ.exe" "${EXE}"
    WriteUninstaller "$INSTDIR\Deinstallieren.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\pQZ.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "QZ-Projekt"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pQZ.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Deinstallieren.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Deinstallieren.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, of the two files alone: the folder may hold the user's own files too.
    ${GetSize} "$INSTDIR" "/M=pQZ.exe /S=0B /G=0" $0 $1 $2
    ${GetSize} "$INSTDIR" "/M=Deinstallieren.exe /S=0B /G=0" $1 $2 $3
    IntOp $0 $0 + $1
    IntOp $0 $0 + 1023
    IntOp $0 $0 / 1024
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    !insertmacro REFUSE_WHILE_RUNNING "${TEXT_UNINSTALL_RUNNING}"
    SetShellVarContext all
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\pQZ.exe"
    Delete "$INSTDIR\Deinstallieren.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
