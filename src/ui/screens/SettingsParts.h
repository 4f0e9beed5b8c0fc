#pragma once

#include "core/aiusage/AIModels.h"
#include "core/theme/ThemePalette.h"
#include "ui/screens/SnippetHighlight.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class Settings;

// Small pieces of the Settings cards.

// A line of text in a theme colour, resolved when painted, so it follows
// the appearance. Wrapping text grows downwards to as many lines as needed.
class ThemedText : public QWidget {
    Q_OBJECT
public:
    ThemedText(const QString& text, const QFont& font, ThemeColor color, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColor(ThemeColor color);
    void setWrapping(bool wrap);
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    ThemeColor color_;
    qreal opacity_ = 1;
    bool wrap_ = false;
};

// The small upper-case label over a control ("PRINTS AT").
ThemedText* smallLabel(const QString& text, QWidget* parent);

// A hairline across a card at half opacity.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(10, 1); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A text button without a frame: the link style ("Check for Updates…") and
// the plain destructive style ("Delete all data"), with an optional symbol.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    TextButton(
        const QString& title, const QString& symbol, const QFont& font, ThemeColor color, QWidget* parent = nullptr);
    // Draws the symbol after the text ("Show all" and a chevron), bold at
    // its own size, `gap` points after the words.
    void setSymbolAfter(qreal symbolSize, qreal gap);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    qreal symbolSize() const;
    qreal symbolGap() const;

    QString symbol_;
    QFont font_;
    ThemeColor color_;
    bool hovered_ = false;
    struct After {
        qreal size;
        qreal gap;
    };
    std::optional<After> after_;
};

// "$ [   ] / mo": what the user pays a month for one AI tool's plan. It
// shows the stored price when built and stores every edit at once (a text
// that is no plain number of at least 0 stores 0: the list price).
class PlanPriceField : public QWidget {
    Q_OBJECT
public:
    PlanPriceField(AITool tool, const QString& placeholder, Settings& settings, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    // Reads the stored price into the field (and stores it back as shown).
    void load();
    void save();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AITool tool_;
    Settings& settings_;
    QLineEdit* edit_;
};

// A one-line text field of a set width on the track colour, for the
// trailing end of a setting row.
class SettingField : public QLineEdit {
    Q_OBJECT
public:
    SettingField(const QString& placeholder, int width, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int width_;
};

// A configuration snippet in a code box, coloured by role and selectable.
class SnippetView : public QLabel {
    Q_OBJECT
public:
    explicit SnippetView(QWidget* parent = nullptr);

    QString source() const { return source_; }
    void setSource(const QString& source);
    const QList<SnippetToken>& tokens() const { return tokens_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();

    QString source_;
    QList<SnippetToken> tokens_;
};

// One figure of the privacy card: a small spaced label over its value.
class DataTile : public QWidget {
    Q_OBJECT
public:
    DataTile(const QString& label, QWidget* parent = nullptr);
    QString value() const { return value_; }
    void setValue(const QString& value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString value_;
};

// A hidden app or site as a chip: its icon, its name and a cross that shows
// it on cards again.
class HiddenItemChip : public QWidget {
    Q_OBJECT
public:
    HiddenItemChip(const QString& key, const QString& name, QWidget* parent = nullptr);

    QString key() const { return key_; }
    QAbstractButton* unhideButton() const { return cross_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void unhide(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString key_;
    QString name_;
    QAbstractButton* cross_;
};

// Four dashed tiles where hidden items would go.
class HiddenPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit HiddenPlaceholder(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
