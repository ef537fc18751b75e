@echo off
rem A failure at the close after an earlier one, on the console: the line
rem too long, then the disk full when the catalog is closed. No one can see
rem wine's console window (it has none to show), so the message is shown
rem and the run ends with its status at once, without the key prompt.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
%feldo% toolong.txt disk\catalog.txt 2>>results.txt
echo status %errorlevel% >>results.txt
