@echo off
rem The command line as Windows programs split it: runs of blanks and tabs
rem separate the names and quotes group, so no name gets a blank the user
rem did not quote; options stand anywhere before --, after which every
rem word is a name; a / switch given with names, after them too, takes none.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
%feldo% files.lst  two.cat >nul 2>>results.txt
call :status "two blanks"
%feldo% "files.lst"  "q2.cat" >nul 2>>results.txt
call :status "two blanks, quoted"
%feldo% files.lst	tab.cat >nul 2>>results.txt
call :status "a tab"
rem A stray blank at the end of a variable, and the batch file's own
rem commands on the catalog made.
set LIST=files.lst 
set CAT=nightly.cat 
%feldo% %LIST% %CAT% >nul 2>>results.txt
call :status "stray blanks"
if exist %CAT% move %CAT% archive.cat >nul
if exist archive.cat echo moved nightly.cat >>results.txt
%feldo% files.lst --help >nul 2>>results.txt
call :status "files.lst --help"
%feldo% files.lst --version >out.txt 2>>results.txt
call :status "files.lst --version"
findstr /b /c:"feldo " out.txt >nul
if errorlevel 1 (echo no version printed >>results.txt) else echo version printed >>results.txt
del out.txt
%feldo% files.lst /version >nul 2>>results.txt
call :status "files.lst /version"
%feldo% files.lst /x >nul 2>>results.txt
call :status "files.lst /x"
%feldo% files.lst - >nul 2>>results.txt
call :status "files.lst -"
%feldo% -- out1.cat >nul 2>>results.txt
call :status "-- out1.cat"
%feldo% files.lst -- -dash.cat >nul 2>>results.txt
call :status "files.lst -- -dash.cat"
goto :eof

rem The status of what ran last: 0, 64, or another.
:status
if errorlevel 65 goto :other
if errorlevel 64 (echo status of %~1: 64 >>results.txt) else if errorlevel 1 (goto :other) else echo status of %~1: 0 >>results.txt
goto :eof
:other
echo status of %~1: neither 0 nor 64 >>results.txt
goto :eof
