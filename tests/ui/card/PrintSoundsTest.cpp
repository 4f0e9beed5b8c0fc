#include "ui/card/PrintSounds.h"
#include "PrinterTestSupport.h"
#include "ui/card/SeededRandom.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

quint32 u32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 u16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

qint16 sample(const QByteArray& bytes, int index)
{
    return qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * index);
}

struct SoundCase {
    const char* name;
    const QByteArray& (*sound)();
    QByteArray (*build)(quint64, double);
    quint64 seed;
    double duration;
    qsizetype bytes;
    quint32 riffSize;
    quint32 dataSize;
};

const SoundCase soundCases[] = {
    { "tick", &PrintSounds::tick, &PrintSounds::tickWAV, 11, 0.022, 1984, 1976, 1940 },
    { "rip", &PrintSounds::rip, &PrintSounds::ripWAV, 29, 0.34, 30032, 30024, 29988 },
    { "thump", &PrintSounds::thump, &PrintSounds::thumpWAV, 41, 0.16, 14156, 14148, 14112 },
};

TEST(PrintSounds, EachSoundIsAMonoPcmWaveOfItsLength)
{
    for (const SoundCase& c : soundCases) {
        SCOPED_TRACE(c.name);
        const QByteArray& wav = c.sound();
        ASSERT_EQ(wav.size(), c.bytes);
        EXPECT_EQ(wav.mid(0, 4), "RIFF");
        EXPECT_EQ(u32(wav, 4), c.riffSize);
        EXPECT_EQ(wav.mid(8, 4), "WAVE");
        EXPECT_EQ(wav.mid(12, 4), "fmt ");
        EXPECT_EQ(u32(wav, 16), 16u);
        EXPECT_EQ(u16(wav, 20), 1u) << "integer PCM";
        EXPECT_EQ(u16(wav, 22), 1u) << "mono";
        EXPECT_EQ(u32(wav, 24), 44100u);
        EXPECT_EQ(u32(wav, 28), 88200u);
        EXPECT_EQ(u16(wav, 32), 2u);
        EXPECT_EQ(u16(wav, 34), 16u);
        EXPECT_EQ(wav.mid(36, 4), "data");
        EXPECT_EQ(u32(wav, 40), c.dataSize);

        EXPECT_EQ(c.build(c.seed, c.duration), wav) << "the same seed and duration give the same bytes";
        EXPECT_NE(c.build(c.seed + 1, c.duration), wav) << "the noise comes from the seed";

        int loudest = 0;
        for (int i = 0; i < int(c.dataSize / 2); ++i)
            loudest = std::max(loudest, std::abs(int(sample(wav, i))));
        EXPECT_LE(loudest, 32000);
        EXPECT_GT(loudest, 1000) << "not silence";
    }
}

TEST(PrintSounds, TheFirstSampleIsTheNoiseAloneOrSilence)
{
    // sin 0 = 0: the tick and the thump start with their noise alone; the
    // rip's attack starts at 0.
    SeededRandom tickNoise(11);
    EXPECT_EQ(sample(PrintSounds::tick(), 0), qint16((0.5 * tickNoise.nextClosed(-1, 1)) * 32000));
    EXPECT_EQ(sample(PrintSounds::rip(), 0), 0);
    SeededRandom thumpNoise(41);
    EXPECT_EQ(sample(PrintSounds::thump(), 0), qint16((0.7 * thumpNoise.nextClosed(-1, 1)) * 32000));
}

TEST(PrintSounds, ALaterTickSampleFollowsItsFormula)
{
    SeededRandom noise(11);
    double a = 0;
    for (int i = 0; i <= 100; ++i)
        a = noise.nextClosed(-1, 1);
    const double t = 100.0 / 44100;
    const double x = (std::exp(-700 * t) * std::sin(t * 14451.326206513048)) * 0.25 + (std::exp(-380 * t) * a) * 0.5;
    EXPECT_EQ(sample(PrintSounds::tick(), 100), qint16(x * 32000));
}

TEST(PrintSounds, TicksGoRoundTheFourVoicesAndTheCounterCarriesOn)
{
    SoundLog log;
    PrintSounds sounds(log.maker());
    EXPECT_EQ(sounds.tickPoolSize(), -1) << "no voice before the first tick";
    for (int i = 0; i < 8; ++i)
        sounds.playTick();
    ASSERT_EQ(log.plays.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(log.plays[i].voice, i % 4 + 1) << "tick " << i + 1;
        EXPECT_DOUBLE_EQ(log.plays[i].volume, 0.35);
        EXPECT_EQ(log.plays[i].bytes, PrintSounds::tick().size());
    }
    EXPECT_EQ(log.voicesMade, 4) << "the pool is made once";
    EXPECT_EQ(sounds.tickCounter(), 8);
}

TEST(PrintSounds, APlayerThatRefusesLeavesFewerVoicesOrSilence)
{
    const struct {
        int refused;
        int pool;
    } cases[] = { { 0, 4 }, { 1, 3 }, { 3, 1 }, { 4, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        SoundLog log;
        log.refuseNext = c.refused;
        PrintSounds sounds(log.maker());
        for (int i = 0; i < 6; ++i)
            sounds.playTick();
        EXPECT_EQ(sounds.tickPoolSize(), c.pool);
        EXPECT_EQ(log.plays.size(), c.pool ? 6u : 0u);
        EXPECT_EQ(sounds.tickCounter(), c.pool ? 6 : 0);
    }
}

TEST(PrintSounds, EachRipIsANewVoiceAtItsVolume)
{
    SoundLog log;
    PrintSounds sounds(log.maker());
    sounds.playRip();
    sounds.playRip();
    ASSERT_EQ(log.plays.size(), 2u);
    EXPECT_NE(log.plays[0].voice, log.plays[1].voice);
    EXPECT_EQ(log.plays[0].bytes, PrintSounds::rip().size());
    EXPECT_DOUBLE_EQ(log.plays[0].volume, 0.6);
}

TEST(PrintSounds, WithoutAnAudioOutputNothingPlaysAndNothingFails)
{
    // The maker with no device refuses; so does a maker given no sound.
    PrintSounds silent { SoundVoiceMaker() };
    silent.playTick();
    silent.playRip();
    EXPECT_EQ(silent.tickPoolSize(), 0);
    EXPECT_EQ(PrintSounds::audioOutput()(QByteArray("not a wave")), nullptr);
}

} // namespace
