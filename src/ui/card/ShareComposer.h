#pragma once

#include "core/app/Paper.h"
#include "core/daymodel/DaySummary.h"
#include "ui/card/ShareStyle.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AdaptiveButton;
class FileOpener;
class Settings;
class ShareCaptionField;
class ShareLabel;
class ShareOptionButton;
class SharePreview;
class ShareSwatch;
class ShareToggleRow;
class Timers;

// What the composer works with; everything outlives it.
struct ShareComposerServices {
    Settings* settings = nullptr;
    // The card paper the app uses, for a share paper never chosen.
    std::function<Paper()> appPaper;
    // Delays: the "Copied" confirmation turns back after a moment.
    Timers* timers = nullptr;
    // Opens the image in the desktop's viewer (the Share button); none:
    // Share writes the file and stops there.
    FileOpener* opener = nullptr;
    // Asks where to save over the composer's window, suggesting a name, and
    // calls back with the path chosen (never when cancelled). A file dialog
    // when not set.
    std::function<void(QWidget* window, const QString& suggestedName, std::function<void(const QString&)> done)>
        pickSavePath;
};

// Where Save… opens: the pictures folder when it exists, else the home
// folder.
QString shareSaveFolder(const QString& pictures);

// The window in which one day's share image is styled and handed on: the
// live preview on the left, the options on the right (format, backdrop,
// paper, three card switches, caption) over Copy, Save… and Share. Every
// change of an option is saved at once, so the next composer opens with the
// same choices. Main thread only.
class ShareComposerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowWidth = 1000;
    static constexpr int windowHeight = 720;
    static constexpr int controlsWidth = 320;
    // The least it is made on a small screen: the options and their
    // buttons beside a preview still large enough to judge the card by.
    static constexpr QSize leastSize { 640, 420 };
    static constexpr double copiedFor = 1.6;

    ShareComposerWindow(const DaySummary& summary, const ShareComposerServices& services, QWidget* parent = nullptr);

    const DaySummary& summary() const { return summary_; }
    const ShareStyle& style() const { return style_; }
    // Changes the style; a different one is saved, the same one is not.
    void setStyle(const ShareStyle& style);

    // The three actions.
    void copy();
    void save();
    void share();
    // Where Save writes once a path is chosen; a failed write leaves any
    // file there whole and says so under the buttons.
    void finishSave(const QString& path);

    bool copied() const { return copied_; }
    // What the last save said went wrong; empty after a good one.
    QString saveMessage() const;

    SharePreview* preview() const { return preview_; }
    AdaptiveButton* copyButton() const { return copyButton_; }
    AdaptiveButton* saveButton() const { return saveButton_; }
    AdaptiveButton* shareButton() const { return shareButton_; }
    ShareCaptionField* captionField() const { return caption_; }
    ShareOptionButton* formatButton(ShareSize size) const;
    ShareOptionButton* paperButton(Paper paper) const;
    ShareSwatch* swatch(ShareBackground background) const;
    ShareToggleRow* headlineRow() const { return headlineRow_; }
    ShareToggleRow* tiltRow() const { return tiltRow_; }
    ShareToggleRow* shareCopyRow() const { return shareCopyRow_; }
    // The header the window is moved by.
    QWidget* header() const { return header_; }

Q_SIGNALS:
    void styleChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* header_ = nullptr;
    // Where the header was pressed, from the window's corner, while the
    // window follows the pointer itself.
    std::optional<QPoint> dragFrom_;
    QWidget* makeControls();
    QWidget* makeActionBar();
    void showStyle();
    void setCopied(bool copied);

    DaySummary summary_;
    ShareComposerServices services_;
    ShareStyle style_;
    bool copied_ = false;
    SharePreview* preview_ = nullptr;
    std::array<ShareOptionButton*, 2> formatButtons_ {};
    std::array<ShareOptionButton*, 2> paperButtons_ {};
    std::array<ShareSwatch*, 6> swatches_ {};
    ShareToggleRow* headlineRow_ = nullptr;
    ShareToggleRow* tiltRow_ = nullptr;
    ShareToggleRow* shareCopyRow_ = nullptr;
    ShareCaptionField* caption_ = nullptr;
    AdaptiveButton* copyButton_ = nullptr;
    AdaptiveButton* saveButton_ = nullptr;
    AdaptiveButton* shareButton_ = nullptr;
    ShareLabel* message_ = nullptr;
};

// Opens share composers, one at a time: opening one closes the one before.
class ShareComposer : public QObject {
    Q_OBJECT
public:
    explicit ShareComposer(const ShareComposerServices& services, QObject* parent = nullptr);
    ~ShareComposer() override;

    // Closes the open composer, if any, and opens one for the day, centred
    // on the screen of the active window and no larger than its available
    // area, above other windows, with the keyboard's focus.
    void open(const DaySummary& summary);
    // The composer open now; none once it was closed.
    ShareComposerWindow* window() const { return window_; }

private:
    ShareComposerServices services_;
    QPointer<ShareComposerWindow> window_;
};
