#pragma once

#include "core/daymodel/DaySummary.h"

#include <QList>
#include <QString>

// A made-up but plausible working day, shown where the real one has too
// little on it yet: the last onboarding page previews it while today has
// less than a minute on screen. Only its date parts follow the day it is
// made on; every figure is fixed, so the preview always reads the same.

// The sixteen stretches of the sample day, laid end to end from `start`
// (Unix seconds), with a coffee-length gap after every fourth.
QList<Segment> onboardingSampleSpans(double start);

// The sample day of the calendar day that holds `now` (local time), signed
// with the card-header names.
DaySummary onboardingSampleDay(double now, const QString& employee, const QString& machine);

// The day the last first-run page previews: today as it stands once it has
// a minute on screen, else the sample day of today. Either way it is
// numbered as the card the page promises, the opening card #0000.
DaySummary onboardingPreviewDay(const DaySummary& today, double now, const QString& employee, const QString& machine);
