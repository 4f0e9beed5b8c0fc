#pragma once

#include "core/aiusage/AIModels.h"

#include <QDate>
#include <QList>

#include <cstdint>

// The shape of a generated AI history. The defaults are a heavy year of all
// five tools: about a million hourly buckets.
struct AISessionsOptions {
    QDate lastDay = QDate(2026, 12, 13);
    int days = 365;
    int64_t buckets = 1'000'000;
    int projects = 40;
};

// A reproducible year of AI coding sessions, newest end first (as the reader
// hands them over): sessions of one to forty hours, one to three models an
// hour, an active span per hour, on most days of the year. Local time of the
// current zone.
QList<AISession> generateAISessions(uint64_t seed = 1, const AISessionsOptions& options = {});

int64_t bucketCount(const QList<AISession>& sessions);
