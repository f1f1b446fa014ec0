; The Pelomir installer, for one user or for all users of the machine.
;   makensis -DVERSION=<x.y.z> -DSTAGE=<staged folder> -DLICENSE=<LICENSE> -DICON=<ico> -DOUTFILE=<exe> pelomir.nsi
; It runs as the user who starts it: a per-user install needs no rights. Choosing 为所有用户安装
; (or /AllUsers) starts it again with the administrator's rights, as the uninstaller does too.
Target amd64-unicode ; the program is 64-bit too; no 32-bit Windows to serve
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define NAME "Pelomir"
!define SHORTCUT "Pelomir 头像制作"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelomir"
!define DESIGN_CLASS "Pelomir.Design"
; What Windows returns when a program needs rights it was not started with.
!define ERROR_ELEVATION_REQUIRED 740

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh

Var AllUsers ; 1: for all users, in Program Files; 0: for the current user
Var Elevated ; 1: this copy was started again, with the rights, for all users
Var ForCurrentUser
Var ForAllUsers

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram

; The copy started again for all users goes straight to the folder.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${SHORTCUT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "The Pelomir authors"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Copyright (c) The Pelomir authors, MIT licence"

; The folders, the Start menu and the registry hive of the mode in $AllUsers.
!macro DEFINE_MODE_FUNCTIONS UN
  Function ${UN}UseMode
    ${If} $AllUsers == 1
      SetShellVarContext all
    ${Else}
      SetShellVarContext current
    ${EndIf}
  FunctionEnd

  ; $0: 1 when this process has the administrator's rights.
  Function ${UN}HasRights
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
      StrCpy $0 1
    ${Else}
      StrCpy $0 0
    ${EndIf}
  FunctionEnd

  ; $AllUsers from /AllUsers or /CurrentUser on the command line; $1 is 1 when one was given.
  Function ${UN}ReadMode
    ${GetParameters} $R0
    StrCpy $1 0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
      StrCpy $AllUsers 1
      StrCpy $1 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
      StrCpy $AllUsers 0
      StrCpy $1 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/Elevated" $R1
    ${IfNot} ${Errors}
      StrCpy $Elevated 1
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro DEFINE_MODE_FUNCTIONS ""
!insertmacro DEFINE_MODE_FUNCTIONS "un."

; A running Pelomir holds the mutex "Global\PelomirRunning" (platform/os/RunningMark.h; older
; versions "PelomirRunning" in the session's namespace); its files cannot be replaced or removed
; then. A mutex that exists but may not be opened (access denied) counts as running. Offers to
; close it (its windows: title "Pelomir", a Qt class) until it is gone; silently, or when the
; user cancels, ends with exit code 2 and leaves everything as it was.
!macro DEFINE_CLOSE_FUNCTIONS UN
  ; $0: 1 when the mutex named $R9 is held ($R8: the error).
  Function ${UN}MarkHeld
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w R9) p .r0 ?e'
    Pop $R8
    ${If} $0 P= 0
      ${If} $R8 = 5 ; ERROR_ACCESS_DENIED
        StrCpy $0 1
      ${Else}
        StrCpy $0 0
      ${EndIf}
    ${Else}
      System::Call 'kernel32::CloseHandle(p r0)'
      StrCpy $0 1
    ${EndIf}
  FunctionEnd

  ; $0: 1 when Pelomir runs.
  Function ${UN}PelomirRuns
    StrCpy $R9 "Global\PelomirRunning"
    Call ${UN}MarkHeld
    ${If} $0 == 0
      StrCpy $R9 "PelomirRunning"
      Call ${UN}MarkHeld
    ${EndIf}
  FunctionEnd

  ; Asks Pelomir's windows to close, and waits up to 10 s for it to end.
  Function ${UN}ClosePelomir
    StrCpy $1 0
    ${Do}
      System::Call 'user32::FindWindowExW(p 0, p r1, p 0, w "Pelomir") p .r1'
      ${If} $1 P= 0
        ${Break}
      ${EndIf}
      System::Call 'user32::GetClassNameW(p r1, w .r2, i 256)'
      StrCpy $2 $2 2
      ${If} $2 == "Qt"
        System::Call 'user32::PostMessageW(p r1, i 0x0010, p 0, p 0)' ; WM_CLOSE
      ${EndIf}
    ${Loop}
    StrCpy $3 0
    ${Do}
      Call ${UN}PelomirRuns
      ${If} $0 == 0
      ${OrIf} $3 >= 100
        ${Break}
      ${EndIf}
      Sleep 100
      IntOp $3 $3 + 1
    ${Loop}
  FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_FUNCTIONS ""
!insertmacro DEFINE_CLOSE_FUNCTIONS "un."

!macro WAIT_FOR_CLOSE UN ACTION
  ${Do}
    Call ${UN}PelomirRuns
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "Pelomir 正在运行，${ACTION}前要先关闭它。$\n$\n点“确定”关闭 Pelomir 并继续${ACTION}，点“取消”不${ACTION}。" /SD IDCANCEL IDOK`
      SetErrorLevel 2
      Quit
    ${EndIf}
    Call ${UN}ClosePelomir
  ${Loop}
!macroend

; The folder for the mode: the one an earlier install of that mode used, else the default.
Function ChooseFolder
  Call UseMode
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${ElseIf} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\${NAME}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${NAME}"
  ${EndIf}
FunctionEnd

; Starts this installer again with the rights, for all users; false when that was refused.
Function StartWithRights
  ClearErrors
  ${If} ${Silent}
    ExecShellWait "runas" "$EXEPATH" "/S /AllUsers /Elevated"
  ${Else}
    ExecShell "runas" "$EXEPATH" "/AllUsers /Elevated"
  ${EndIf}
FunctionEnd

Function .onInit
  StrCpy $AllUsers 0
  StrCpy $Elevated 0
  Call ReadMode
  ${If} $1 == 0 ; an upgrade keeps the mode of the install there
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      ${If} $0 == ""
        StrCpy $AllUsers 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $AllUsers == 1
  ${AndIf} ${Silent}
    Call HasRights
    ${If} $0 != 1
      Call StartWithRights
      ${If} ${Errors}
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      ${EndIf}
      Quit
    ${EndIf}
  ${EndIf}
  Call ChooseFolder
  !insertmacro WAIT_FOR_CLOSE "" "安装"
FunctionEnd

Function SkipWhenElevated
  ${If} $Elevated == 1
    Abort
  ${EndIf}
FunctionEnd

Function ModePage
  ${If} $Elevated == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "选择安装方式" "为谁安装 ${SHORTCUT}？"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 14u "只为我安装（不需要管理员权限）"
  Pop $ForCurrentUser
  ${NSD_CreateRadioButton} 0 32u 100% 14u "为所有用户安装（需要管理员权限）"
  Pop $ForAllUsers
  ${If} $AllUsers == 1
    ${NSD_Check} $ForAllUsers
  ${Else}
    ${NSD_Check} $ForCurrentUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ForAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  ${If} $AllUsers == 1
    Call HasRights
    ${If} $0 != 1
      Call StartWithRights
      ${If} ${Errors}
        Abort ; refused: stays on this page
      ${EndIf}
      Quit
    ${EndIf}
  ${EndIf}
  Call ChooseFolder
FunctionEnd

; Runs the program as the user, never with the rights an all-users install has.
Function RunProgram
  ${If} $AllUsers == 1
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\pelomir.exe"'
  ${Else}
    Exec '"$INSTDIR\pelomir.exe"'
  ${EndIf}
FunctionEnd

Function un.onInit
  StrCpy $AllUsers 0
  Call un.ReadMode
  ${If} $AllUsers == 1
    Call un.HasRights
    ${If} $0 != 1
      ClearErrors
      ${If} ${Silent}
        ExecShellWait "runas" "$INSTDIR\uninstall.exe" "/S /AllUsers"
      ${Else}
        ExecShell "runas" "$INSTDIR\uninstall.exe" "/AllUsers"
      ${EndIf}
      ${If} ${Errors}
        SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      ${EndIf}
      Quit
    ${EndIf}
  ${EndIf}
  Call un.UseMode
  !insertmacro WAIT_FOR_CLOSE "un." "卸载"
FunctionEnd

Section "Pelomir"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Tells the program it was installed: it saves into the user's Pictures folder.
  FileOpen $0 "$INSTDIR\installed.txt" w
  FileWrite $0 "Installed by the Pelomir installer: pictures are saved in the Pictures folder.$\r$\n"
  FileClose $0
  CreateShortCut "$SMPROGRAMS\${SHORTCUT}.lnk" "$INSTDIR\pelomir.exe" "" "$INSTDIR\pelomir.exe" 0

  ; Apps & features, in the hive of the chosen install mode.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${SHORTCUT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelomir.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Pelomir authors"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ${If} $AllUsers == 1
    StrCpy $0 "/AllUsers"
  ${Else}
    StrCpy $0 "/CurrentUser"
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $0 /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Design files (.pelomir) open in the program, in the same hive (HKCU or HKLM).
  WriteRegStr SHCTX "Software\Classes\.pelomir" "" "${DESIGN_CLASS}"
  WriteRegStr SHCTX "Software\Classes\.pelomir" "Content Type" "application/x-pelomir"
  WriteRegStr SHCTX "Software\Classes\.pelomir\OpenWithProgids" "${DESIGN_CLASS}" ""
  WriteRegStr SHCTX "Software\Classes\${DESIGN_CLASS}" "" "Pelomir 作品"
  WriteRegStr SHCTX "Software\Classes\${DESIGN_CLASS}\DefaultIcon" "" "$INSTDIR\pelomir.exe,0"
  WriteRegStr SHCTX "Software\Classes\${DESIGN_CLASS}\shell\open\command" "" '"$INSTDIR\pelomir.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)' ; SHCNE_ASSOCCHANGED
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${SHORTCUT}.lnk"
  ; Only what the installer put there: pictures saved next to the program stay.
  !include "${STAGE}.uninstall.nsh"
  Delete "$INSTDIR\installed.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ; The file type, and .pelomir only while it still names it.
  DeleteRegKey SHCTX "Software\Classes\${DESIGN_CLASS}"
  DeleteRegValue SHCTX "Software\Classes\.pelomir\OpenWithProgids" "${DESIGN_CLASS}"
  ReadRegStr $0 SHCTX "Software\Classes\.pelomir" ""
  ${If} $0 == "${DESIGN_CLASS}"
    DeleteRegKey SHCTX "Software\Classes\.pelomir"
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
