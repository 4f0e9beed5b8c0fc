#pragma once

// The application's one reverse-DNS id: the desktop entry's name, the window's
// desktop-file name, the metadata's id, the tray item's id and the prefix of
// every D-Bus name the app owns.
inline constexpr char applicationId[] = "app.quorlane.Quorlane";
