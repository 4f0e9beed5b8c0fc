#include "ui/shell/StartFailure.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

namespace {

TEST(StartFailure, ReasonIsShownAsPlainTextAndTheStartFails)
{
    const QString reason = QStringLiteral("Quorlane cannot create its lock file /home/<b>x</b>/quorlane.lock: "
                                          "permission denied.");
    QString shown;
    Qt::TextFormat format = Qt::RichText;
    QTimer::singleShot(0, qApp, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shown = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(reportStartFailure(reason), EXIT_FAILURE);
    EXPECT_EQ(shown, reason);
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace
