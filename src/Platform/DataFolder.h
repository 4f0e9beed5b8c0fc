#pragma once

#include <QString>

// The app's data folder: $XDG_DATA_HOME/Quorlane (~/.local/share/Quorlane when
// the variable is unset or not absolute). Created 0700 on first use; an error
// creating it is ignored, and whatever opens a file there then fails in turn.
QString dataFolder();

// The user's configuration folder: $XDG_CONFIG_HOME (~/.config when the
// variable is unset or not absolute). Not created.
QString configHome();

// Creates a folder (with parents) and restricts it to the owner.
bool makePrivateFolder(const QString& path);
