#include "ui/card/PrintSounds.h"

#include "ui/card/SeededRandom.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

void putU16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, quint32 v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xff));
}

// The common frame of the three sounds: n samples, each the value the sound
// gives for its time (drawing its noise from one generator in sample
// order), clamped and scaled to the peak, then the RIFF header before them.
template <typename Value> QByteArray synthesize(quint64 seed, double duration, Value value)
{
    const double wanted = duration * PrintSounds::sampleRate;
    const qint64 n = std::isfinite(wanted) && wanted > 0 ? qint64(wanted) : 0;
    SeededRandom random(seed);
    const quint32 dataBytes = quint32(2 * n);

    QByteArray out;
    out.reserve(int(44 + dataBytes));
    out.append("RIFF", 4);
    putU32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putU32(out, 16);
    putU16(out, 1); // integer PCM
    putU16(out, 1); // mono
    putU32(out, PrintSounds::sampleRate);
    putU32(out, PrintSounds::sampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    out.append("data", 4);
    putU32(out, dataBytes);
    for (qint64 i = 0; i < n; ++i) {
        const double t = double(i) / PrintSounds::sampleRate;
        const double x = std::clamp(value(t, random), -1.0, 1.0);
        putU16(out, quint16(qint16(x * PrintSounds::peak)));
    }
    return out;
}

// Plays PCM through a QAudioSink from a buffer it keeps.
class AudioSinkVoice final : public SoundVoice {
public:
    AudioSinkVoice(const QAudioDevice& device, const QAudioFormat& format, const QByteArray& pcm)
        : pcm_(pcm)
        , sink_(device, format)
    {
        buffer_.setData(pcm_);
    }
    void setVolume(double volume) override { sink_.setVolume(volume); }
    void stop() override
    {
        sink_.stop();
        buffer_.close();
    }
    void play() override
    {
        buffer_.open(QIODevice::ReadOnly);
        buffer_.seek(0);
        sink_.start(&buffer_);
    }

private:
    QByteArray pcm_;
    QBuffer buffer_;
    QAudioSink sink_;
};

} // namespace

QByteArray PrintSounds::tickWAV(quint64 seed, double duration)
{
    return synthesize(seed, duration, [](double t, SeededRandom& random) {
        const double a = random.nextClosed(-1, 1);
        return (std::exp(-700 * t) * std::sin(t * 14451.326206513048)) * 0.25 + (std::exp(-380 * t) * a) * 0.5;
    });
}

QByteArray PrintSounds::ripWAV(quint64 seed, double duration)
{
    return synthesize(seed, duration, [](double t, SeededRandom& random) {
        const double a = random.nextClosed(-1, 1);
        const double b = random.nextClosed(0, 1);
        // About one sample in seventeen is a full-strength crackle.
        const double k = b > 0.94 ? 1 : 0.35;
        const double attack = std::min(60 * t, 1.0);
        return ((std::exp(-9 * t) * attack) * (a * k)) * 0.55;
    });
}

QByteArray PrintSounds::thumpWAV(quint64 seed, double duration)
{
    return synthesize(seed, duration, [](double t, SeededRandom& random) {
        const double tone = (std::exp(-28 * t) * std::sin(t * 596.9026041820607)) * 0.8;
        const double a = random.nextClosed(-1, 1);
        return (std::exp(-260 * t) * a) * 0.7 + tone;
    });
}

const QByteArray& PrintSounds::tick()
{
    static const QByteArray bytes = tickWAV(11, 0.022);
    return bytes;
}

const QByteArray& PrintSounds::rip()
{
    static const QByteArray bytes = ripWAV(29, 0.34);
    return bytes;
}

const QByteArray& PrintSounds::thump()
{
    static const QByteArray bytes = thumpWAV(41, 0.16);
    return bytes;
}

namespace {

// The output the voices play on, asked of the system once and again only
// when its outputs change: each ask walks the sound server's devices, and a
// print made a voice for each tick of its pool, the rip and the thump.
class ChosenOutput : public QObject {
public:
    static ChosenOutput& shared()
    {
        // Kept to the process's end: the voices of a last print may still
        // ask while the application winds down.
        static auto* output = new ChosenOutput;
        return *output;
    }

    static QAudioFormat format()
    {
        QAudioFormat format;
        format.setSampleRate(PrintSounds::sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        return format;
    }

    // The default output when it plays the format; a null device when no
    // output does.
    QAudioDevice device()
    {
        if (!devices_) {
            devices_ = new QMediaDevices(this);
            connect(devices_, &QMediaDevices::audioOutputsChanged, this, [this] { device_.reset(); });
        }
        if (!device_)
            device_ = choose();
        return *device_;
    }

private:
    static QAudioDevice choose()
    {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        if (outputs.isEmpty())
            return {};
        QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            device = outputs.first();
        return device.isFormatSupported(format()) ? device : QAudioDevice();
    }

    QMediaDevices* devices_ = nullptr;
    std::optional<QAudioDevice> device_;
};

} // namespace

SoundVoiceMaker PrintSounds::audioOutput()
{
    return [](const QByteArray& wav) -> std::unique_ptr<SoundVoice> {
        if (wav.size() < 44 || !wav.startsWith("RIFF"))
            return nullptr;
        const QAudioDevice device = ChosenOutput::shared().device();
        if (device.isNull())
            return nullptr;
        return std::make_unique<AudioSinkVoice>(device, ChosenOutput::format(), wav.mid(44));
    };
}

PrintSounds::PrintSounds(SoundVoiceMaker makeVoice)
    : makeVoice_(std::move(makeVoice))
{
}

PrintSounds::~PrintSounds() = default;

void PrintSounds::playTick()
{
    if (!poolBuilt_) {
        poolBuilt_ = true;
        for (int i = 0; i < tickVoices && makeVoice_; ++i) {
            std::unique_ptr<SoundVoice> voice = makeVoice_(tick());
            if (!voice)
                continue;
            voice->setVolume(tickVolume);
            tickPool_.push_back(std::move(voice));
        }
    }
    if (tickPool_.empty())
        return;
    SoundVoice& voice = *tickPool_[size_t(tickCounter_ % qint64(tickPool_.size()))];
    ++tickCounter_;
    // Round robin: a tick still sounding is not cut off by the next one.
    voice.stop();
    voice.play();
}

void PrintSounds::playOnce(std::unique_ptr<SoundVoice>& slot, const QByteArray& wav, double volume)
{
    if (!makeVoice_)
        return;
    std::unique_ptr<SoundVoice> voice = makeVoice_(wav);
    if (!voice)
        return;
    voice->setVolume(volume);
    voice->play();
    slot = std::move(voice);
}

void PrintSounds::playRip()
{
    playOnce(lastRip_, rip(), ripVolume);
}

void PrintSounds::playThump()
{
    playOnce(lastThump_, thump(), thumpVolume);
}
