#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AnimationDriver;
class AppModel;
class AskChat;
class AskPanel;
class Popover;

// The window's "Ask" button: it, or Ctrl+J, opens the shared chat in a
// popover under it with questions that fit the screen shown. The popover is
// open exactly while the chat's askOpen is set, so anything that sets it
// (the brief card's follow-up) opens this popover. The popover belongs to
// the screen it opened on and to where the button stands: it closes when
// the screen changes or the button goes, and follows the button when the
// window moves it.
class AskToolbarButton : public QWidget {
    Q_OBJECT
public:
    AskToolbarButton(AskChat& chat, AppModel& model, AnimationDriver& driver, QWidget* parent = nullptr);
    ~AskToolbarButton() override;

    // The open popover's panel; none while closed.
    AskPanel* panel() const;
    QSize sizeHint() const override;

    static constexpr int popoverWidth = 380;
    static constexpr int popoverHeight = 560;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    // The widgets whose moves and sizes move the button: its parents up to
    // the window.
    QList<QWidget*> ancestors() const;

    AskChat& chat_;
    AppModel& model_;
    AnimationDriver& driver_;
    QPointer<Popover> popover_;
};
