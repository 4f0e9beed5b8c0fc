#include "AppModelTestSupport.h"

QStringList FakePrinter::days() const
{
    QStringList out;
    for (const Print& p : prints)
        out << p.summary.day;
    return out;
}

AppModelFixture::AppModelFixture()
{
    db = std::make_unique<Database>(dir.filePath("quorlane.sqlite"));
    at(2026, 3, 10, 12, 0);
    machine.product = "ThinkPad X1 Carbon Gen 11";
    machine.fullName = "Ann Example";
    machine.login = "ann";
    notifier = std::make_unique<Notifier>(&shown, settings, desk.clock);
    makeModel();
}

AppModelFixture::~AppModelFixture() = default;

void AppModelFixture::makeModel()
{
    AppModel::Services services;
    services.db = db.get();
    services.settings = &settings;
    services.clock = &desk.clock;
    services.desktop = desk.desktop();
    services.machine = &machine;
    services.notifier = notifier.get();
    model = std::make_unique<AppModel>(services);
    model->setPrinter(&printer);
}

void AppModelFixture::at(int year, int month, int day, int hour, int minute)
{
    desk.clock.set(localTime(year, month, day, hour, minute));
}

void AppModelFixture::record(const QString& key, double start, double seconds)
{
    ASSERT_TRUE(db->insertSession(key, std::nullopt, start, start + seconds).has_value());
}

void AppModelFixture::visit(const QString& host, double start, double seconds)
{
    ASSERT_TRUE(db->insertSession(QStringLiteral("org.mozilla.firefox"), host, start, start + seconds).has_value());
}

void AppModelFixture::file(const QString& key, const QString& name, ItemCategory category)
{
    // The category is set, so the built-in one the kind picks never shows.
    db->ensureItem(key, name, ItemKind::app);
    db->setCategory(category, key);
}

void AppModelFixture::work(double start, double seconds)
{
    file("org.example.Editor", "Editor", ItemCategory::make);
    record("org.example.Editor", start, seconds);
}
