// The floor under the app's start: the least a Qt Widgets program does to put
// a window of the main window's size on screen, with one line of text in it
// (so the fonts are set up, as in any real window), and nothing else: no
// store, no services, no other libraries (the start marks' writer is built
// in). AppRunBench starts it as it starts the app and reads the same start
// marks, so the two figures compare.
//
//   QUORLANE_START_TIMES=1 ./build/bench/quorlane_bare_window

#include "core/seams/StartMarks.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class PlainWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF4, 0xF1, 0xEA));
        painter.drawText(QRect(24, 24, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Today"));
        if (!painted_) {
            painted_ = true;
            // After this paint has reached the display, as the app marks it.
            QTimer::singleShot(0, this, [] { markStart("first-paint"); });
        }
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    markStart("main");
    QApplication app(argc, argv);
    markStart("application");
    PlainWindow window;
    // Found by the bench as the app's window is: by its role and process.
    window.setWindowRole(QStringLiteral("main"));
    window.resize(1220, 819);
    window.show();
    markStart("shown");
    return QApplication::exec();
}
