@echo off
rem Names that code page 437 cannot spell, as cmd hands them over from a
rem for loop: file lists, folders as the current directory and in full
rem names, and the line on standard error redirected to a file.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
%feldo% files.lst ref.cat >nul
echo reference %errorlevel% >>results.txt

rem Each list converted to the catalog of its own name.
for %%f in (*.lst) do %feldo% %%f %%~nf.cat >nul
if errorlevel 1 echo a list failed >>results.txt

rem In each folder: the names alone, then full names into it from the root.
for /d %%d in (*) do if exist "%%d\files.lst" call :inFolder "%%d"
for /d %%d in (*) do if exist "%%d\files.lst" %feldo% "%%~fd\files.lst" "%%~fd\full.cat" >nul
if errorlevel 1 echo a full name failed >>results.txt

rem A failure's line names the catalog as the console's code page spells it.
for %%f in (*.lst) do %feldo% %%f nodir\%%~nf.cat >nul 2>>results.txt
rem On the console itself, as the characters they are.
for %%f in (*.lst) do %feldo% %%f nodir\%%~nf.cat >nul
goto :eof

:inFolder
cd %1
%feldo% files.lst here.cat >nul
if errorlevel 1 echo %1 failed >>\results.txt
cd \
goto :eof
