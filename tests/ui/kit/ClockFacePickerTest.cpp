#include "ui/kit/ClockFacePicker.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ClockFace::Hand;

TEST(ClockFace, HandsPointAtTheTime)
{
    const struct {
        int minutes;
        double hour;
        double minute;
    } cases[] = {
        { 0, 0, 0 }, { 18 * 60, 180, 0 }, // 6 PM
        { 19 * 60 + 30, 225, 180 }, // 7:30 PM: the hour hand halfway to 8
        { 23 * 60 + 59, 359.5, 354 }, { 24 * 60 + 15, 7.5, 90 }, // folded into the day
        { -15, 352.5, 270 }, // 23:45
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_DOUBLE_EQ(ClockFace::handAngle(c.minutes, Hand::hour), c.hour);
        EXPECT_DOUBLE_EQ(ClockFace::handAngle(c.minutes, Hand::minute), c.minute);
    }
}

TEST(ClockFace, AnglesRunClockwiseFromTwelve)
{
    const QPointF centre(50, 50);
    EXPECT_DOUBLE_EQ(ClockFace::angleOf({ 50, 10 }, centre), 0);
    EXPECT_DOUBLE_EQ(ClockFace::angleOf({ 90, 50 }, centre), 90);
    EXPECT_DOUBLE_EQ(ClockFace::angleOf({ 50, 90 }, centre), 180);
    EXPECT_DOUBLE_EQ(ClockFace::angleOf({ 10, 50 }, centre), 270);
    EXPECT_DOUBLE_EQ(ClockFace::angleOf(centre, centre), 0);
    EXPECT_EQ(ClockFace::handAt({ 50, 30 }, centre, 40), Hand::hour);
    EXPECT_EQ(ClockFace::handAt({ 50, 15 }, centre, 40), Hand::minute);
}

TEST(ClockFace, DraggingAHandKeepsTheRestOfTheTime)
{
    const struct {
        const char* what;
        int minutes;
        Hand hand;
        double angle;
        int expected;
    } cases[] = {
        { "hour hand to 8, afternoon kept", 18 * 60 + 10, Hand::hour, 240, 20 * 60 + 10 },
        { "hour hand to 8, morning kept", 6 * 60 + 10, Hand::hour, 241, 8 * 60 + 10 },
        { "hour hand to 12 in the afternoon is noon", 15 * 60, Hand::hour, 359, 12 * 60 },
        { "hour hand to 12 in the morning is midnight", 3 * 60 + 5, Hand::hour, 2, 5 },
        { "minute hand to the quarter", 18 * 60, Hand::minute, 90, 18 * 60 + 15 },
        { "minute hand rounds to the nearest minute", 18 * 60, Hand::minute, 92.9, 18 * 60 + 15 },
        { "minute hand forward past twelve", 18 * 60 + 55, Hand::minute, 12, 19 * 60 + 2 },
        { "minute hand back past twelve", 19 * 60 + 2, Hand::minute, 330, 18 * 60 + 55 },
        { "past twelve at midnight wraps the day", 23 * 60 + 58, Hand::minute, 6, 1 },
        { "back past twelve at midnight wraps the day", 0, Hand::minute, 354, 23 * 60 + 59 },
        { "an angle that is not a number changes nothing", 18 * 60, Hand::minute, std::nan(""), 18 * 60 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClockFace::dragTo(c.minutes, c.hand, c.angle), c.expected);
    }
    EXPECT_EQ(ClockFace::toggleHalf(18 * 60 + 5), 6 * 60 + 5);
    EXPECT_EQ(ClockFace::toggleHalf(6 * 60 + 5), 18 * 60 + 5);
}

TEST(ClockFacePicker, PointerAndKeysPickATime)
{
    ClockFacePicker face(18 * 60);
    face.resize(face.sizeHint());
    QSignalSpy picked(&face, &ClockFacePicker::minutesPicked);
    const QPointF c = face.centre();
    const double r = face.radius();

    // The minute hand taken near the rim and dragged round to twenty past.
    QTest::mousePress(&face, Qt::LeftButton, {}, (c + QPointF(0, -r * 0.85)).toPoint());
    QMouseEvent move(QEvent::MouseMove,
        c + QPointF(r * 0.85 * std::sin(M_PI * 2 / 3), -r * 0.85 * std::cos(M_PI * 2 / 3)), face.mapToGlobal(QPoint()),
        Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&face, &move);
    QTest::mouseRelease(&face, Qt::LeftButton, {}, c.toPoint());
    EXPECT_EQ(face.minutes(), 18 * 60 + 20);

    // The hour hand near the middle, set to three; the afternoon stays.
    QTest::mouseClick(&face, Qt::LeftButton, {}, (c + QPointF(r * 0.3, 0)).toPoint());
    EXPECT_EQ(face.minutes(), 15 * 60 + 20);

    QTest::mouseClick(&face, Qt::LeftButton, {}, face.halfLabelRect().center().toPoint());
    EXPECT_EQ(face.minutes(), 3 * 60 + 20) << "the AM/PM label switches the half of the day";

    QTest::keyClick(&face, Qt::Key_Up);
    QTest::keyClick(&face, Qt::Key_PageDown);
    EXPECT_EQ(face.minutes(), 2 * 60 + 21);
    EXPECT_EQ(picked.last().at(0).toInt(), 2 * 60 + 21);

    // A time set from outside moves the hands without a signal.
    const qsizetype before = picked.size();
    face.setMinutes(21 * 60);
    EXPECT_EQ(face.minutes(), 21 * 60);
    EXPECT_EQ(picked.size(), before);
}

} // namespace
