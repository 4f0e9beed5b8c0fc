#pragma once

#include <QString>
#include <QStringList>

// Counts and lists in the app's English texts.

// A count and its noun, agreeing in number: "1 item", "2 items", "0 items".
// The plural is the noun with an "s" unless given ("1 app switch", "3 app
// switches"). The count is written in POSIX digits without grouping, as the
// words around it are English.
QString formatCount(long long count, const QString& noun, const QString& plural = {});

// Names joined the English way whatever the user's language, since the text
// around them is English: "A", "A and B", "A, B and C".
QString formatList(const QStringList& names);
