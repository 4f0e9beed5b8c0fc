#pragma once

#include "TestSupport.h"
#include "core/app/AppModel.h"
#include "core/app/CardPrinter.h"
#include "core/app/Notifier.h"
#include "core/recording/Database.h"
#include "core/seams/MachineInfo.h"
#include "core/seams/Settings.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeNotifications.h"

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

    // A model of its own on `db`, with the fixture's settings, desktop,
    // notifier and printer.
    void makeModel();

    // Sets the virtual clock to a local wall-clock time.
    void at(int year, int month, int day, int hour = 0, int minute = 0);
    double now() const { return desk.clock.now(); }

    // A session row of `seconds` from `start`: an application in front.
    void record(const QString& key, double start, double seconds);
    // The same for a web host, in a browser's front tab.
    void visit(const QString& host, double start, double seconds);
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
