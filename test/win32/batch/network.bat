@echo off
rem Network names open the network file, never a local one: this drive's
rem \server\share holds a file list, the look-alike of \\server\share, and
rem stays as it is. (Wine has no network: the names are not found.)
chcp 437 >nul
%~d0
cd \
set feldo=%~d0\feldo.exe
%feldo% files.lst ref.cat >nul
%feldo% files.lst \\server\share\unc.cat >nul 2>>results.txt
echo catalog %errorlevel% >>results.txt
%feldo% \\server\share\files.lst unc.cat >nul 2>>results.txt
echo list %errorlevel% >>results.txt
%feldo% files.lst \\?\UNC\server\share\unc.cat >nul 2>>results.txt
echo literal %errorlevel% >>results.txt
%feldo% files.lst //server/share/unc.cat >nul 2>>results.txt
echo slashes %errorlevel% >>results.txt
rem A name with the literal prefix before a drive is the drive's.
%feldo% files.lst \\?\%~d0\server\share\literal.cat >nul
echo drive %errorlevel% >>results.txt
rem The system's devices, and a server without a share, are no files.
%feldo% files.lst \\.\pipe\feldo >nul 2>>results.txt
echo device %errorlevel% >>results.txt
%feldo% files.lst \\server >nul 2>>results.txt
echo server %errorlevel% >>results.txt
