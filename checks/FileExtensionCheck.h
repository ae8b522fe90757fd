// The ".ext" keys of HKEY_CLASSES_ROOT and Explorer's per-user FileExts list.
#pragma once

// Walks HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\FileExts;
// run at the end of CheckFileExtensions.
void CheckExplorerFileExts();
