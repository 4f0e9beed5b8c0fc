#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// One prepared sound the platform can play: made once from WAV bytes, then
// stopped and played again as often as wanted.
class SoundVoice {
public:
    virtual ~SoundVoice() = default;
    virtual void setVolume(double volume) = 0;
    virtual void stop() = 0;
    // Plays from the start.
    virtual void play() = 0;
};

// Makes a voice from WAV bytes; none when the platform refuses them (no
// audio device, a format it cannot play).
using SoundVoiceMaker = std::function<std::unique_ptr<SoundVoice>(const QByteArray& wav)>;

// The printer's three sounds, synthesized rather than shipped: a short burst
// of seeded noise with a decaying tone, as 16-bit mono PCM WAV at 44.1 kHz.
// The same seed and duration always give the same bytes.
//
// An object of this class is the process's player: it keeps the pool of
// tick voices (built on the first tick) and the tick counter, which carries
// on from card to card. Main thread only.
class PrintSounds {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int peak = 32000;
    static constexpr int tickVoices = 4;
    static constexpr double tickVolume = 0.35;
    static constexpr double ripVolume = 0.6;
    static constexpr double thumpVolume = 0.7;

    // The builders, from a seed and a duration in seconds.
    static QByteArray tickWAV(quint64 seed, double duration);
    static QByteArray ripWAV(quint64 seed, double duration);
    static QByteArray thumpWAV(quint64 seed, double duration);

    // The sounds the app plays, each built once per process.
    static const QByteArray& tick();
    static const QByteArray& rip();
    static const QByteArray& thump();

    // The real player on the default audio output; with no output device it
    // refuses every sound, so nothing plays and nothing fails.
    static SoundVoiceMaker audioOutput();

    explicit PrintSounds(SoundVoiceMaker makeVoice);
    ~PrintSounds();
    PrintSounds(const PrintSounds&) = delete;
    PrintSounds& operator=(const PrintSounds&) = delete;

    // The next voice of the tick pool, round robin.
    void playTick();
    // The rip of a tear: a voice of its own each time (it plays once a card).
    void playRip();
    // The onboarding's thump.
    void playThump();

    qint64 tickCounter() const { return tickCounter_; }
    // The voices the pool holds; -1 before the first tick built it.
    int tickPoolSize() const { return poolBuilt_ ? int(tickPool_.size()) : -1; }

private:
    void playOnce(std::unique_ptr<SoundVoice>& slot, const QByteArray& wav, double volume);

    SoundVoiceMaker makeVoice_;
    std::vector<std::unique_ptr<SoundVoice>> tickPool_;
    bool poolBuilt_ = false;
    qint64 tickCounter_ = 0;
    // The last rip and the last thump, kept while they may still sound; each
    // is let go when the next of its kind is made.
    std::unique_ptr<SoundVoice> lastRip_;
    std::unique_ptr<SoundVoice> lastThump_;
};
