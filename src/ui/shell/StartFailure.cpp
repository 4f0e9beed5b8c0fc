#include "ui/shell/StartFailure.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

int reportStartFailure(const QString& reason)
{
    std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorlane can't start"), reason, QMessageBox::Ok);
    // The reason names a path, which is outside text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return EXIT_FAILURE;
}
