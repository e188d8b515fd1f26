@echo off
start "" "%APPDATA%\sync\sync.exe"
