// A plain window of a made-up application for the desktop tests: it names
// itself by the desktop-file id given (the Wayland app id, and on X11 the
// WM_CLASS of the program name) and stays open until it is ended.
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
        std::fputs("usage: quorlane_test_window <desktop-file-id>\n", stderr);
        return 2;
    }
    const QString id = QString::fromLocal8Bit(argv[1]);
    QGuiApplication::setDesktopFileName(id);
    PlainWindow window;
    window.setTitle(id);
    window.resize(400, 300);
    window.show();
    return app.exec();
}
