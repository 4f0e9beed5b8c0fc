#include "data/ViewFrames.h"

#include "core/theme/Animation.h"
#include "data/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

void drawFrame(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

bool savePicture(const QImage& picture, const QString& folder, const QString& name)
{
    if (!picture.save(folder + "/" + name))
        return false;
    std::printf("wrote %s/%s\n", folder.toUtf8().constData(), name.toUtf8().constData());
    return true;
}

int runViewsBenchmarks(int argc, char** argv, BenchMotion motion, bool (*writePictures)(const QString& folder))
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (motion == BenchMotion::reduced)
        AnimationDriver::shared().setReduceMotion(true);
    if (writePictures && argc == 3 && std::strcmp(argv[1], "--pictures") == 0)
        return writePictures(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    return runBenchmarks(argc, argv);
}
