@echo off
rem Full names longer than 259 characters: taken with the literal prefix
rem \\?\, refused without it where the system does not enable long paths.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
set d=dddddddddd
set d=%d%%d%%d%%d%%d%%d%%d%%d%%d%%d%
set deep=%~d0\long\%d%\%d%\%d%
%feldo% files.lst short.cat >nul 2>>results.txt
%feldo% \\?\%deep%\files.lst \\?\%deep%\out.cat >nul 2>>results.txt
call :status "with the prefix"
rem A full name made from the current directory, too.
cd long\%d%\%d%
%feldo% \\?\%deep%\files.lst %d%\plain.cat >nul 2>>\results.txt
call :status "without it"
goto :eof

rem The status of what ran last, by IF ERRORLEVEL.
:status
if errorlevel 65 goto :other
if errorlevel 64 (echo status %~1: 64 >>\results.txt) else if errorlevel 1 (goto :other) else echo status %~1: 0 >>\results.txt
goto :eof
:other
echo status %~1: another >>\results.txt
goto :eof
