#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class Settings;

// Share images and the share composer, for looking at them as a person
// does (scripts/screenshots.sh).

// Writes the share image of the gallery's ordinary day on each backdrop
// (share-<backdrop>.png, stories, the two papers in turn), a post of it
// (share-post.png) and the story of a day with nothing recorded on the app
// backdrop (share-empty-app.png) into a folder. Returns how many could not
// be written.
int writeShareImages(const QString& folder);

// The composer on the gallery's ordinary day, its options kept in
// `settings`.
std::unique_ptr<QWidget> shareComposerPage(Settings& settings);
