#include "gallery/AskGallery.h"

#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskSuggestions.h"
#include "ui/ask/BriefCard.h"
#include "ui/kit/Surfaces.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// The page owns its scripted model and chats, so they end with it.
class AskPage : public QWidget {
public:
    AskPage()
        : db(dir.filePath(QStringLiteral("gallery.sqlite")))
    {
        const auto context = [this] { return AskContext { db, settings, {}, 4, clock.now(), {}, {}, {} }; };
        talking = std::make_unique<AskChat>(AskChat::Dependencies { model, { context, nullptr, timers }, clock, {} });
        unset = std::make_unique<AskChat>(AskChat::Dependencies { noModel, { context, nullptr, timers }, clock, {} });
        // The longest reason the card gives, whole.
        noModel.setCallsTools(false);
        briefs = std::make_unique<Briefs>(model);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(24);
        AnimationDriver& driver = AnimationDriver::shared();
        auto* conversation = new AskPanel(*talking, driver, askSuggestions(Screen::today), this);
        conversation->setFixedSize(380, 560);
        row->addWidget(conversation, 0, Qt::AlignTop);
        talking->send(QStringLiteral("Where did today go?"));
        model.last()->sayText(QStringLiteral(
            "You were on screen for **6h 12m** today. Most of it went to *Code*, then `github.com`.\n"
            "Your longest focused stretch ran from 9:40 to 11:15. More in [the docs](https://example.com)."));
        model.last()->finish();
        // A long word (a path) wraps inside its bubble.
        talking->send(QStringLiteral("Why was /home/sam/projects/quorlane/src/ui/ask/AskPanel.cpp open so long?"));
        conversation->setDraft(QStringLiteral("How much YouTube this week?"));

        auto* unavailable = new AskPanel(*unset, driver, askSuggestions(Screen::today), this);
        unavailable->setFixedSize(380, 560);
        row->addWidget(unavailable, 0, Qt::AlignTop);

        auto* card = new BriefCard(*briefs, *talking, driver, this);
        card->setFixedWidth(460);
        card->setInputs({ QStringLiteral("gallery"), QStringLiteral("12"),
            [] { return std::optional<QString>(QStringLiteral("You were on screen for 6h 12m today.")); } });
        model.last()->sayObject({ { "headline", "You were on screen for 6h 12m today, most of it in Code" },
            { "observation", "Your longest focused stretch ran from 9:40 to 11:15" } });
        model.last()->finish();
        row->addWidget(card, 0, Qt::AlignTop);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintScreenBloom(painter, rect());
    }

private:
    QTemporaryDir dir;
    Database db;
    MemorySettings settings;
    FakeClock clock { 1'747'058'400 };
    FakeTimers timers { clock };
    FakeLanguageModel model;
    FakeLanguageModel noModel;
    std::unique_ptr<AskChat> talking;
    std::unique_ptr<AskChat> unset;
    std::unique_ptr<Briefs> briefs;
};

} // namespace

std::unique_ptr<QWidget> askGalleryPage()
{
    return std::make_unique<AskPage>();
}
