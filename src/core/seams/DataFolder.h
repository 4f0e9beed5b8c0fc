#pragma once

#include <QString>

// The app's data folder: $XDG_DATA_HOME/Quorlane (~/.local/share/Quorlane when
// the variable is unset or not absolute). Created 0700 on first use; an error
// creating it is ignored, and whatever opens a file there then fails in turn.
QString dataFolder();

// The same location, without creating anything: for readers and writers of
// files there that must not bring the folder into being themselves.
QString dataFolderPath();

// The app's state folder: $XDG_STATE_HOME/Quorlane (~/.local/state/Quorlane
// when the variable is unset or not absolute). Not created.
QString stateFolderPath();

// The user's configuration folder: $XDG_CONFIG_HOME (~/.config when the
// variable is unset or not absolute). Not created.
QString configHome();

// Creates a folder (with parents) and restricts it to the owner.
bool makePrivateFolder(const QString& path);

// Creates an empty file that only the owner may read or write, unless
// something is at the path already (which is left as it is). A file saved
// over it later through QSaveFile keeps its mode, so it is never readable by
// others, not even for a moment.
void createPrivateFile(const QString& path);
