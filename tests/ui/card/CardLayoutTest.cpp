#include "ui/card/CardLayout.h"

#include "ui/kit/Fonts.h"

#include "TestSupport.h"
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

class CardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(familyResolved(cardFont(10, QFont::Normal))) << "JetBrains Mono is missing"; }

    FixedTimeZone zone { "Europe/Berlin" };
};

DaySummary friday()
{
    DaySummary s;
    s.day = QStringLiteral("2025-03-07");
    s.dayStart = localTime(2025, 3, 7);
    s.number = 42;
    s.employee = QStringLiteral("ADA");
    s.machine = QStringLiteral("THINKPAD");
    s.punchIn = localTime(2025, 3, 7, 8, 52);
    s.punchOut = localTime(2025, 3, 7, 17, 48);
    s.total = 5 * 3600;
    s.quip = QStringLiteral("Short quip.");
    return s;
}

} // namespace

TEST_F(CardLayoutTest, HeaderTexts)
{
    DaySummary s = friday();
    CardLayout layout = layoutCard(s, CardOptions {});
    EXPECT_EQ(layout.header.title.text, "QUORLANE");
    EXPECT_EQ(layout.header.number.text, "№ 0042");
    EXPECT_EQ(layout.header.number.ink, CardInk::stamp);
    EXPECT_EQ(layout.header.number.wornSeed, 47);
    EXPECT_EQ(layout.header.employee.text, "EMPLOYEE  ADA");
    EXPECT_EQ(layout.header.machine.text, "THINKPAD");
    EXPECT_EQ(layout.header.date.text, "FRI 07 MAR 2025");
    EXPECT_EQ(layout.header.kind.text, "DAILY CARD");
    EXPECT_EQ(layout.punchIn.time.text, "08:52");
    EXPECT_EQ(layout.punchOut.time.text, "17:48");
    EXPECT_EQ(layout.punchIn.time.wornSeed, 248 + 42);
    EXPECT_EQ(layout.punchOut.time.wornSeed, 279 + 42);
    // Both rows of the first line share a baseline, each at its own ascent.
    EXPECT_NEAR(layout.header.title.rect.top() + QFontMetricsF(layout.header.title.font).ascent(),
        layout.header.number.rect.top() + QFontMetricsF(layout.header.number.font).ascent(), 1e-9);
    EXPECT_DOUBLE_EQ(layout.header.number.rect.right(), cardWidth - cardSidePadding);

    // The opening card, with no punch times: the day start's date.
    s.day = QStringLiteral("opening");
    s.number = 0;
    s.punchIn.reset();
    s.punchOut.reset();
    s.dayStart = localTime(2025, 3, 8, 4);
    layout = layoutCard(s, CardOptions {});
    EXPECT_EQ(layout.id, "QL-opening-0000");
    EXPECT_EQ(layout.header.number.text, "№ 0000");
    EXPECT_EQ(layout.header.kind.text, "OPENING DAY");
    EXPECT_EQ(layout.header.date.text, "SAT 08 MAR 2025");
    EXPECT_EQ(layout.punchIn.time.text, "--:--");
    EXPECT_EQ(layout.punchOut.time.text, "--:--");

    // A name too long for its row gives way to the machine's.
    s.employee = QStringLiteral("BARTHOLOMEW-MAXIMILIAN VON SOMEWHERE-FAR-AWAY");
    layout = layoutCard(s, CardOptions {});
    EXPECT_TRUE(layout.header.employee.text.endsWith(QChar(0x2026)));
    EXPECT_EQ(layout.header.machine.text, "THINKPAD");
    EXPECT_LT(layout.header.employee.rect.right(), layout.header.machine.rect.left());
}

TEST_F(CardLayoutTest, FrameSlotsAndSections)
{
    const CardLayout layout = layoutCard(friday(), CardOptions {});
    EXPECT_EQ(layout.size.width(), 360);
    ASSERT_EQ(layout.punchSlots.size(), 11);
    EXPECT_DOUBLE_EQ(layout.punchSlots.first().left(), (360 - 255) / 2.0);
    EXPECT_DOUBLE_EQ(layout.punchSlots.last().right(), (360 + 255) / 2.0);
    EXPECT_EQ(layout.punchSlots.first().top(), 12);
    EXPECT_EQ(layout.header.title.rect.top() <= 34 + 1e-9, true);
    // The punch boxes share the row equally.
    EXPECT_DOUBLE_EQ(layout.punchIn.frame.width(), 153);
    EXPECT_DOUBLE_EQ(layout.punchOut.frame.left() - layout.punchIn.frame.right(), 10);
    EXPECT_DOUBLE_EQ(layout.strip.canvas.width(), 316);
    EXPECT_DOUBLE_EQ(layout.strip.canvas.height(), 18);
    EXPECT_EQ(stripDots(layout.strip.canvas).size(), 6 * 105);

    // The sections run down the card in their order.
    const qreal order[] = { layout.header.date.rect.bottom(), layout.perforation.top(), layout.punchIn.frame.top(),
        layout.strip.canvas.top(), layout.stripRule.top(), layout.lines.item.rect.top(), layout.linesRule.top(),
        layout.totals.topRule.top(), layout.totals.bottomRule.top(), layout.categoryBar.bar.top(),
        layout.figures.first().label.rect.top(), layout.quip.first().rect.top(), layout.footer.code.top(),
        layout.footer.host.rect.bottom(), layout.size.height() };
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(order[i - 1], order[i]) << i;
    EXPECT_NEAR(layout.size.height() - layout.footer.host.rect.bottom(), 26, 1);
}

TEST_F(CardLayoutTest, StampsQuipAndFooterSpacing)
{
    DaySummary s = friday();
    const CardLayout plain = layoutCard(s, CardOptions {});
    // No stamps: no section and no gap for one; the quip sits 22 below the
    // figures.
    EXPECT_TRUE(plain.stamps.isEmpty());
    EXPECT_DOUBLE_EQ(plain.quip.first().rect.top() - plain.figures.first().value.rect.bottom(), 22);

    s.stamps = { { QStringLiteral("STREAK 4"), false, -3 } };
    const CardLayout stamped = layoutCard(s, CardOptions {});
    const CardStamp& stamp = stamped.stamps.first();
    EXPECT_NEAR(stamp.centre.y() - stamp.size.height() / 2 - stamped.figures.first().value.rect.bottom(), 22, 1e-9);
    EXPECT_NEAR(stamped.quip.first().rect.top() - (stamp.centre.y() + stamp.size.height() / 2), 22, 1e-9);

    // A long quip wraps onto more centred lines and makes the card taller;
    // its own line breaks are kept.
    s.quip = QStringLiteral("131 app switches.\nYour attention has frequent flyer status, and then some more words "
                            "that need a third line.");
    const CardLayout wrapped = layoutCard(s, CardOptions {});
    ASSERT_GE(wrapped.quip.size(), 3);
    EXPECT_EQ(wrapped.quip[0].text, "131 app switches.");
    EXPECT_TRUE(wrapped.quip[1].text.startsWith(QLatin1String("Your attention")));
    EXPECT_GT(wrapped.size.height(), stamped.size.height());

    // An empty quip leaves only its gap.
    s.quip.clear();
    EXPECT_TRUE(layoutCard(s, CardOptions {}).quip.isEmpty());

    // The footer: a barcode of the identifier, or a QR code of the address
    // when drawn for sharing.
    EXPECT_FALSE(plain.footer.qrCode);
    EXPECT_EQ(plain.footer.code.size(), QSizeF(230, 34));
    EXPECT_EQ(plain.footer.codeText, "QL-20250307-0042");
    EXPECT_EQ(plain.footer.id.text, "QL-20250307-0042");
    EXPECT_EQ(plain.footer.host.text, "quorlane.app");
    const CardLayout shared = layoutCard(friday(), CardOptions { Paper::carbon, false, true });
    EXPECT_TRUE(shared.footer.qrCode);
    EXPECT_EQ(shared.footer.code.size(), QSizeF(74, 74));
    EXPECT_EQ(shared.footer.codeText, productAddress());
    EXPECT_DOUBLE_EQ(shared.footer.code.center().x(), cardWidth / 2);
    EXPECT_DOUBLE_EQ(shared.size.height() - plain.size.height(), 40);
}
