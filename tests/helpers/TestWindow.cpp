// A plain window of a made-up application for the desktop tests: it names
// itself by the desktop-file id given (the Wayland app id; on X11 its
// WM_CLASS is the program's name, or the class given after the id) and
// stays open until it is ended.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class PlainWindow final : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0x33, 0x66, 0x99));
    }
    void exposeEvent(QExposeEvent* event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !announced_) {
            announced_ = true;
            std::puts("shown");
            std::fflush(stdout);
        }
    }

private:
    bool announced_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: quorlane_test_window <desktop-file-id> [<X11 class>]\n", stderr);
        return 2;
    }
    const QString id = QString::fromLocal8Bit(argv[1]);
    if (argc > 2)
        QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[2]));
    QGuiApplication::setDesktopFileName(id);
    PlainWindow window;
    window.setTitle(id);
    window.resize(400, 300);
    window.show();
    return app.exec();
}
