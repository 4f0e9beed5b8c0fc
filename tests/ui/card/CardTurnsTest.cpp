#include "ui/card/CardTurns.h"

#include "TestSupport.h"
#include "gallery/CardDays.h"
#include "ui/card/CardView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace {

// In the app a card's picture and its shadows are made a part per turn of
// the event loop; the views paint what is made and keep the card before
// until the new one is whole.
class CardTurnsTest : public ::testing::Test {
protected:
    CardTurnsTest()
    {
        QuorlaneCard::clearCaches();
        CardTurns::setEnabled(true);
    }
    ~CardTurnsTest() override
    {
        CardTurns::setEnabled(false);
        QuorlaneCard::clearCaches();
    }

    // One turn of the event loop for what is queued now.
    static void turn() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    static QImage rendered(QWidget& view)
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    FixedTimeZone zone { "Europe/Berlin" };
};

TEST_F(CardTurnsTest, APartATurnThePictureFirst)
{
    const QuorlaneCard card(typicalCardDay(), CardOptions { Paper::classic });
    QWidget view;
    QImage image(card.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        EXPECT_FALSE(CardTurns::paint(card, painter, QPointF(), &view));
    }
    EXPECT_EQ(image.pixel(image.rect().center()), 0u) << "nothing made, nothing drawn";
    EXPECT_FALSE(card.pictureMade(1));
    turn();
    EXPECT_TRUE(card.pictureMade(1));
    EXPECT_FALSE(card.made(1)) << "the shadows come in a turn of their own";
    {
        QPainter painter(&image);
        EXPECT_FALSE(CardTurns::paint(card, painter, QPointF(), &view));
    }
    EXPECT_NE(image.pixel(image.rect().center()), 0u) << "the picture is drawn while its shadows wait";
    turn();
    EXPECT_TRUE(card.made(1));
    QImage again(image.size(), QImage::Format_ARGB32_Premultiplied);
    again.fill(Qt::transparent);
    QPainter painter(&again);
    EXPECT_TRUE(CardTurns::paint(card, painter, QPointF(), &view));

    // Turns off, everything is made in the paint.
    CardTurns::setEnabled(false);
    QuorlaneCard::clearCaches();
    QImage whole(image.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QPainter wholePainter(&whole);
    EXPECT_TRUE(CardTurns::paint(card, wholePainter, QPointF(), &view));
    EXPECT_TRUE(card.made(1));
}

TEST_F(CardTurnsTest, ACardViewKeepsTheCardBeforeUntilTheNewOneIsWhole)
{
    CardView view;
    CardTurns::setEnabled(false);
    view.setCard(typicalCardDay(), CardOptions { Paper::classic });
    view.resize(view.sizeHint());
    const QImage before = rendered(view);
    CardTurns::setEnabled(true);

    DaySummary later = typicalCardDay();
    later.total += 600;
    view.setCard(later, CardOptions { Paper::classic });
    EXPECT_EQ(rendered(view), before) << "the card before, whole";
    turn();
    EXPECT_EQ(rendered(view), before) << "the new card has its picture, not yet its shadows";
    turn();
    ASSERT_TRUE(view.card()->made(1));
    EXPECT_NE(rendered(view), before);

    // A view gone before its card was made leaves nothing behind to make.
    auto gone = std::make_unique<CardView>();
    DaySummary other = later;
    other.total += 600;
    gone->setCard(other, CardOptions { Paper::classic });
    gone->resize(gone->sizeHint());
    rendered(*gone);
    const QuorlaneCard card = *gone->card();
    gone.reset();
    turn();
    turn();
    EXPECT_FALSE(card.pictureMade(1));
}

} // namespace
