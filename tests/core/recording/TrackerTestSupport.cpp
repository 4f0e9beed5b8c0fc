#include "TrackerTestSupport.h"

const RunningApplication TrackerFixture::alpha { QStringLiteral("com.example.alpha"), QStringLiteral("Alpha"), 101 };
const RunningApplication TrackerFixture::beta { QStringLiteral("com.example.beta"), QStringLiteral("Beta"), 102 };
const RunningApplication TrackerFixture::chrome { QStringLiteral("com.google.Chrome"), QStringLiteral("Google Chrome"),
    200 };

TrackerFixture::TrackerFixture()
    // As the windowed app opens it: another program's lock fails a write at
    // once instead of holding the thread.
    : db(home.path() + QStringLiteral("/tracker.sqlite"), Database::windowBusyTimeoutMs)
{
    t0 = desk.clock.now();
    tracker = makeTracker();
}

std::unique_ptr<ActivityTracker> TrackerFixture::makeTracker()
{
    auto made = std::make_unique<ActivityTracker>(db, desk.desktop(), settings, desk.clock);
    made->setOnChange([this] { ++changes; });
    return made;
}

void TrackerFixture::run(double seconds, bool withInput)
{
    while (seconds > 0) {
        const double step = std::min(seconds, ActivityTracker::tickInterval);
        desk.clock.advance(step);
        seconds -= step;
        if (withInput)
            desk.idle.input();
        tracker->tick();
    }
}

QList<StoredRow> TrackerFixture::rows() const
{
    QList<StoredRow> result;
    Statement st = db.prepare("SELECT id, bundle_id, domain, start, end, source FROM session ORDER BY id");
    while (st.next())
        result.append(StoredRow { st.integer(0), st.text(1), st.optionalText(2), st.real(3), st.real(4), st.text(5) });
    return result;
}

std::optional<StoredRow> TrackerFixture::row(qint64 id) const
{
    for (const StoredRow& r : rows()) {
        if (r.id == id)
            return r;
    }
    return std::nullopt;
}
