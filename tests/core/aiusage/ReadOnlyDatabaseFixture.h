#pragma once

#include <QString>

// Creates (or extends) a SQLite file at the path, making its folder, and runs
// the script on it; fails the current test when the script fails.
void buildFixtureDatabase(const QString& path, const char* script);
