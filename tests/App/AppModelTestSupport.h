#pragma once

#include "App/AppModel.h"
#include "App/CardPrinter.h"
#include "App/Notifier.h"
#include "Platform/Fake/FakeDesktop.h"
#include "Platform/Fake/FakeNotifications.h"
#include "Platform/MachineInfo.h"
#include "Platform/Settings.h"
#include "Recording/Database.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

// Records what it was asked to print; busy while `printing` is set.
class FakePrinter final : public CardPrinter {
public:
    struct Print {
        DaySummary summary;
        Paper paper;
    };
    bool printing = false;
    QList<Print> prints;

    bool isPrinting() const override { return printing; }
    void print(const DaySummary& summary, Paper paper) override { prints.append({ summary, paper }); }
    QStringList days() const;
};

// A model on a store in a temporary folder, in-memory settings, a scripted
// desktop on a virtual clock, a recording notifier and a fake printer, in a
// fixed time zone (Europe/Berlin) so daylight-saving days are real.
class AppModelFixture : public ::testing::Test {
protected:
    AppModelFixture();
    ~AppModelFixture() override;

    // Sets the virtual clock to a local wall-clock time.
    void at(int year, int month, int day, int hour = 0, int minute = 0);
    double now() const { return desk.clock.now(); }

    // A session row of `seconds` from `start`.
    void record(const QString& key, double start, double seconds);
    // An item row filed under a category.
    void file(const QString& key, const QString& name, ItemCategory category);
    // `seconds` of focused work (a `make` item) from `start`.
    void work(double start, double seconds);

    FixedTimeZone zone { "Europe/Berlin" };
    TemporaryHome home;
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    MemorySettings settings;
    FakeDesktop desk;
    FixedMachineInfo machine;
    FakeNotifications shown;
    std::unique_ptr<Notifier> notifier;
    FakePrinter printer;
    std::unique_ptr<AppModel> model;
};
