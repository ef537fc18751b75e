@echo off
rem A failure at the close after an earlier one, on the console: the line
rem too long, then the disk full when the catalog is closed. The catalog is
rem one that another name shares, which is written itself (a new catalog
rem beside it would simply go). No one can see wine's console window (it
rem has none to show), so the message is shown and the run ends with its
rem status at once, without the key prompt.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
echo old>disk\catalog.txt
mklink /h disk\other.txt disk\catalog.txt >nul
%feldo% toolong.txt disk\catalog.txt 2>>results.txt
echo status %errorlevel% >>results.txt
