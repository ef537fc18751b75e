@echo off
rem Switches as cmd users type them, in any letter case and alone; a /
rem switch given with names takes none and suggests no name that is
rem refused, while --version is an option, taken anywhere; a name of
rem blanks only names nothing. IF ERRORLEVEL tells them apart.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
call :alone /HELP Syntax:
call :alone /h Syntax:
call :alone -H Syntax:
call :alone --HELP Syntax:
call :alone /? Syntax:
call :alone -? Syntax:
call :alone /Version "feldo "
call :alone --VERSION "feldo "
%feldo% /HELP extra >nul 2>>results.txt
call :ladder "/HELP extra"
%feldo% --version x >nul 2>>results.txt
call :ladder "--version x"
%feldo% /? files.lst >nul 2>>results.txt
call :ladder "/? files.lst"
%feldo% /feldotestswitch >nul 2>>results.txt
call :ladder /feldotestswitch
%feldo% files.lst "   " >nul 2>>results.txt
call :ladder "blanks only"
goto :eof

rem %1 alone ends with 0, and what it prints holds %2.
:alone
%feldo% %1 >out.txt 2>>results.txt
if errorlevel 1 echo switch %1 failed >>results.txt
findstr /c:%2 out.txt >nul
if errorlevel 1 (echo switch %1 printed no %2 >>results.txt) else echo switch %1 answered >>results.txt
del out.txt
goto :eof

rem The status of what ran last, as a ladder of IF ERRORLEVEL tells it.
:ladder
if errorlevel 65 goto :above
if errorlevel 64 (echo status of %~1: 64 >>results.txt) else if errorlevel 52 (echo status of %~1: 52 >>results.txt) else echo status of %~1: below 52 >>results.txt
goto :eof
:above
echo status of %~1: above 64 >>results.txt
goto :eof
