#include "ui/shell/TrayIcons.h"

#include "core/seams/ApplicationId.h"
#include "ui/kit/BrandMarks.h"

#include <QDir>
#include <QSaveFile>

namespace TrayIcons {

QString recordingName()
{
    return QString::fromLatin1(applicationId) + QStringLiteral("-symbolic");
}

QString pausedName()
{
    return QString::fromLatin1(applicationId) + QStringLiteral("-paused-symbolic");
}

namespace {

    QString number(qreal value)
    {
        return QString::number(value, 'f', 3);
    }

    // The path's outline as SVG path data, its curves kept.
    QString pathData(const QPainterPath& path, qreal dx)
    {
        QString d;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                if (!d.isEmpty())
                    d += QStringLiteral("Z ");
                d += QStringLiteral("M%1 %2 ").arg(number(e.x + dx), number(e.y));
                break;
            case QPainterPath::LineToElement:
                d += QStringLiteral("L%1 %2 ").arg(number(e.x + dx), number(e.y));
                break;
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                d += QStringLiteral("C%1 %2 %3 %4 %5 %6 ")
                         .arg(number(e.x + dx), number(e.y), number(c2.x + dx), number(c2.y), number(end.x + dx),
                             number(end.y));
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        return d + QStringLiteral("Z");
    }

    bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }

} // namespace

QByteArray symbolicSvg(const QPainterPath& glyph)
{
    // The glyph's 12-point box, centred across the 16-point icon.
    const qreal dx = (16 - glyph.boundingRect().width()) / 2 - glyph.boundingRect().left();
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">\n"
        "<style id=\"current-color-scheme\" type=\"text/css\">.ColorScheme-Text { color:#bebebe; }</style>\n"
        "<path class=\"ColorScheme-Text\" fill=\"currentColor\" fill-rule=\"evenodd\" d=\"%1\"/>\n"
        "</svg>\n")
        .arg(pathData(glyph, dx))
        .toUtf8();
}

QString write(const QString& folder)
{
    const QDir root(folder);
    const QString themed = QStringLiteral("hicolor/scalable/status");
    if (!root.mkpath(themed))
        return {};
    const std::pair<QString, QPainterPath> icons[] = {
        { recordingName(), punchedCardGlyph() },
        { pausedName(), pausedCardGlyph() },
    };
    for (const auto& [name, glyph] : icons) {
        const QByteArray svg = symbolicSvg(glyph);
        const QString file = name + QStringLiteral(".svg");
        if (!writeFile(root.filePath(file), svg) || !writeFile(root.filePath(themed + QLatin1Char('/') + file), svg))
            return {};
    }
    return root.absolutePath();
}

} // namespace TrayIcons
