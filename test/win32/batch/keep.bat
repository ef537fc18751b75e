@echo off
rem A run that fails keeps the catalog there was: a full disk (the new
rem catalog beside the old one takes the room; the list is long enough for
rem its catalog to leave the buffer), then a line too long. The only files
rem left are those the batch made; no new catalog stays.
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
for /l %%i in (1,1,80) do type files.lst>>big.lst
echo an old catalog>disk\catalog.txt
copy disk\catalog.txt old.txt >nul
%feldo% big.lst disk\catalog.txt 2>>results.txt
echo status %errorlevel% >>results.txt
copy old.txt kept.txt >nul
%feldo% toolong.txt kept.txt 2>>results.txt
echo status %errorlevel% >>results.txt
