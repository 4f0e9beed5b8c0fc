#pragma once

#include <QString>

// The djb2 hash of a text's UTF-8 bytes (h = h × 33 + byte from 5381,
// wrapping at 64 bits), reduced modulo 2^63 − 1 so it is never negative.
// Seeds every per-day and per-card choice, so a day always looks the same.
qint64 djb2(const QString& text);
qint64 djb2(const QByteArray& utf8);
