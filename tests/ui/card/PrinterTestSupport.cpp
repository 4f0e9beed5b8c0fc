#include "PrinterTestSupport.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>

namespace {

class LoggedVoice final : public SoundVoice {
public:
    LoggedVoice(SoundLog& log, int serial, qsizetype bytes)
        : log_(log)
        , serial_(serial)
        , bytes_(bytes)
    {
    }
    void setVolume(double volume) override { volume_ = volume; }
    void stop() override { }
    void play() override { log_.plays.push_back({ serial_, bytes_, volume_ }); }

private:
    SoundLog& log_;
    int serial_;
    qsizetype bytes_;
    double volume_ = 1;
};

} // namespace

int SoundLog::count(const QByteArray& sound) const
{
    int n = 0;
    for (const Play& play : plays)
        n += play.bytes == sound.size() ? 1 : 0;
    return n;
}

SoundVoiceMaker SoundLog::maker()
{
    return [this](const QByteArray& wav) -> std::unique_ptr<SoundVoice> {
        if (refuseNext > 0) {
            --refuseNext;
            return nullptr;
        }
        return std::make_unique<LoggedVoice>(*this, ++voicesMade, wav.size());
    };
}

PrinterWorld::~PrinterWorld()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void PrinterWorld::advance(double seconds)
{
    timers.advance(seconds);
    driver.tick();
}

NotchPrinter::Services PrinterWorld::printerServices()
{
    NotchPrinter::Services services;
    services.timers = &timers;
    services.driver = &driver;
    services.settings = &settings;
    services.sounds = &sounds;
    return services;
}

DaySummary summaryOf(const QString& day)
{
    DaySummary s;
    s.day = day;
    s.total = 3600;
    return s;
}

QImage plainCard(QSizeF size, qreal pixelRatio)
{
    QImage image((size * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(0xf4, 0xef, 0xe3));
    return image;
}
