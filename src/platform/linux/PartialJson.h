#pragma once

#include <QJsonObject>
#include <QString>

// Reads the beginning of a JSON object that is still being written: every
// property whose value has begun, with a string cut short where the text
// ends, and objects and arrays closed where the text ends. A key, number or
// literal that is not complete yet is left out. Text that is not JSON at all,
// or nested deeper than an answer ever is, yields what was read before it.
QJsonObject partialJsonObject(const QString& text);
