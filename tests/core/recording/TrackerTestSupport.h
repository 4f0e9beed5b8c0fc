#pragma once

#include "TestSupport.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/Database.h"
#include "core/seams/Settings.h"
#include "platform/fake/FakeDesktop.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One session row as stored.
struct StoredRow {
    qint64 id = 0;
    QString bundleID;
    std::optional<QString> domain;
    double start = 0;
    double end = 0;
    QString source;
};

// A tracker on a scripted desktop, a virtual clock and a private database.
class TrackerFixture : public ::testing::Test {
protected:
    TrackerFixture();

    std::unique_ptr<ActivityTracker> makeTracker();
    // Moves virtual time on in steps of the tick interval (the last step may
    // be shorter), ticking after each step as the timer would. With input,
    // the user touches something at every step.
    void run(double seconds, bool withInput);
    // Moves the clock only.
    void advance(double seconds) { desk.clock.advance(seconds); }
    double now() const { return desk.clock.now(); }
    QList<StoredRow> rows() const;
    std::optional<StoredRow> row(qint64 id) const;

    static const RunningApplication alpha;
    static const RunningApplication beta;
    static const RunningApplication chrome;

    TemporaryHome home;
    Database db;
    FakeDesktop desk;
    MemorySettings settings;
    std::unique_ptr<ActivityTracker> tracker;
    double t0 = 0;
    int changes = 0;
};
