@echo off
rem Devices: a device's name with a colon, an old DOS habit, is the device,
rem as it is without one; a DOS device prefix with more after it is refused.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
%feldo% files.lst NUL: >nul 2>>results.txt
call :status "files.lst NUL:"
%feldo% files.lst nul >nul 2>>results.txt
call :status "files.lst nul"
%feldo% NUL: out.cat >nul 2>>results.txt
call :status "NUL: out.cat"
%feldo% files.lst lpt1:x >nul 2>>results.txt
call :status "files.lst lpt1:x"
goto :eof

rem The status of what ran last, by IF ERRORLEVEL.
:status
if errorlevel 69 goto :other
if errorlevel 68 (echo status of %~1: 68 >>results.txt) else if errorlevel 63 (goto :other) else if errorlevel 62 (echo status of %~1: 62 >>results.txt) else if errorlevel 1 (goto :other) else echo status of %~1: 0 >>results.txt
goto :eof
:other
echo status of %~1: another >>results.txt
goto :eof
