; The setup program for Windows, made by scripts/build-windows.sh with Debian's makensis:
;   makensis -DBUILD=<build number> -DBINARIES=<folder with Voktolm.exe and lorvane.exe> -DOUTFILE=<setup.exe> setup.nsi
;
; The program keeps its settings, its customer book and the daily backups beside itself, so it is
; installed for the current user, without administrator rights, into a folder that user can write;
; never under Program Files. Uninstalling leaves those data files in place unless the user ticks
; their removal: a bookmaker who uninstalls to reinstall must not lose his book.

; A 64-bit setup program for a 64-bit program: it runs wherever Voktolm.exe can, and needs no
; 32-bit layer of Windows (nor of Wine, where the build machine tests it).
Target amd64-unicode
SetCompressor /SOLID lzma

!ifndef BUILD | BINARIES | OUTFILE
    !error "Give -DBUILD=<build number> -DBINARIES=<folder> -DOUTFILE=<file>"
!endif

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lorvane"
!define PROGRAM_KEY "Software\Lorvane"

Name "Lorvane"
Caption "Lorvane build ${BUILD} 安装"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Lorvane"
InstallDirRegKey HKCU "${PROGRAM_KEY}" "InstallDir"
ShowInstDetails show
ShowUninstDetails show

!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"

!define MUI_DIRECTORYPAGE_TEXT_TOP "Voktolm 的设置（Voktolm.ini）、客户资料（TolmUser.db）和每日备份（备份）都存放在程序所在的文件夹里。请选择一个您可以写入的文件夹，不要选 Program Files 下面的文件夹。"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Voktolm.exe"
!define MUI_FINISHPAGE_RUN_TEXT "启动 Voktolm"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "程序文件总会删除。设置、客户资料和备份只有勾选后才会删除。"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Voktolm" Program
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "${BINARIES}\Voktolm.exe"
    File "${BINARIES}\lorvane.exe"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcuts start the program in its own folder, where it finds its settings and book.
    CreateDirectory "$SMPROGRAMS\Lorvane"
    CreateShortcut "$SMPROGRAMS\Lorvane\Voktolm.lnk" "$INSTDIR\Voktolm.exe"
    CreateShortcut "$SMPROGRAMS\Lorvane\卸载 Voktolm.lnk" "$INSTDIR\uninstall.exe"
    CreateShortcut "$DESKTOP\Voktolm.lnk" "$INSTDIR\Voktolm.exe"

    WriteRegStr HKCU "${PROGRAM_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lorvane (Voktolm)"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "build ${BUILD}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Voktolm.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.程序文件" UninstallProgram
    SectionIn RO
    Delete "$INSTDIR\Voktolm.exe"
    Delete "$INSTDIR\lorvane.exe"
    ; What the self-update leaves: the newer build it installed under its own name, the program it
    ; replaced, and a download that never finished.
    Delete "$INSTDIR\Lorvane build *.exe"
    Delete "$INSTDIR\*.exe.bak"
    Delete "$INSTDIR\Voktolm.exe.tmp"
    Delete "$INSTDIR\uninstall.exe"

    Delete "$SMPROGRAMS\Lorvane\Voktolm.lnk"
    Delete "$SMPROGRAMS\Lorvane\卸载 Voktolm.lnk"
    RMDir "$SMPROGRAMS\Lorvane"
    Delete "$DESKTOP\Voktolm.lnk"

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "${PROGRAM_KEY}"
    ; Only when empty: the data files, or anything else the user keeps there, hold it.
    RMDir "$INSTDIR"
SectionEnd

Section /o "un.设置、客户资料和备份（Voktolm.ini、TolmUser.db、备份）" UninstallData
    Delete "$INSTDIR\Voktolm.ini"
    Delete "$INSTDIR\TolmUser.db"
    Delete "$INSTDIR\TolmUser.db-journal"
    RMDir /r "$INSTDIR\备份"
    RMDir "$INSTDIR"
SectionEnd
