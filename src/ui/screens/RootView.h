#pragma once

#include "ui/screens/RootLayout.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppModel;
class OnboardingView;
class QScrollArea;
class SidebarFooter;
class SidebarList;
struct ScreenServices;

// The main window's content: the onboarding flow until the user is
// onboarded, then the sidebar of six screens with the status footer at its
// foot and the chosen screen beside it. It owns no data: the chosen screen is
// the model's, so the sidebar, the Ctrl+1…6 commands and screens that jump
// elsewhere all move the same value.
class RootView : public QWidget {
    Q_OBJECT
public:
    explicit RootView(const ScreenServices& services, QWidget* parent = nullptr);

    // Whether the onboarding flow exists; until it does, the gate lets every
    // user through to the screens.
    static bool onboardingAvailable() { return true; }
    bool showsOnboarding() const;
    // The first run's view while it shows; none afterwards.
    OnboardingView* onboardingView() const;

    const RootLayout& rootLayout() const { return layout_; }
    // The view of the screen shown now.
    QWidget* detailView() const { return detail_; }
    // Where Ask's toolbar button goes; hidden on the AI and Settings screens.
    QWidget* askButtonSlot() const { return askSlot_; }
    SidebarFooter* footer() const { return footer_; }
    SidebarList* sidebarList() const { return list_; }
    // The sidebar's width in points, as the user last dragged it (kept in
    // the settings, so the next window opens at it).
    int sidebarWidth() const { return sidebarWidth_; }
    // The strip over the sidebar's edge that the pointer drags.
    QWidget* sidebarEdge() const { return edge_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The window's title changed: the screen's name; empty during
    // onboarding.
    void titleChanged(const QString& title);
    // The least size the window should keep (rootLayout().minimumSize)
    // changed.
    void minimumChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Puts the keyboard on the shown screen's first control.
    void focusScreen();
    QScrollArea* screenScroll() const;

private:
    // The shown screen's own toolbar control, before Ask's button.
    void placeToolbarItem();
    void relayout();
    void showScreen();
    void paintSidebar(QPainter& painter, const QRect& exposed);
    void dragSidebar(int width);
    void keepSidebarWidth();

    const ScreenServices& services_;
    AppModel& model_;
    RootLayout layout_;
    SidebarList* list_ = nullptr;
    SidebarFooter* footer_ = nullptr;
    QWidget* detail_ = nullptr;
    QPointer<OnboardingView> onboarding_;
    QWidget* askSlot_ = nullptr;
    QWidget* edge_ = nullptr;
    int sidebarWidth_ = int(RootLayout::defaultSidebarWidth);
    std::optional<Screen> detailScreen_;
    std::optional<Screen> hovered_;
    // A key handed on to the screen is on its way.
    bool forwarding_ = false;
    // A row of the sidebar is being clicked: the screen it brings keeps the
    // focus it takes.
    bool clickingRow_ = false;
};
