#include "core/seams/LoopbackAddress.h"

#include <QStringList>

namespace LoopbackAddress {

namespace {

    bool isLoopbackIPv4(const QString& host)
    {
        const QStringList parts = host.split(QLatin1Char('.'));
        if (parts.size() != 4)
            return false;
        for (const QString& part : parts) {
            // Decimal only: "0x7f" or "0177" would name the host some other way.
            if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
                return false;
            for (const QChar c : part) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return false;
            }
            if (part.toInt() > 255)
                return false;
        }
        return parts.first() == QLatin1String("127");
    }

    QString refusalText()
    {
        return QStringLiteral("Only a server on this computer can be used: an address such as "
                              "http://127.0.0.1:8080 or http://localhost:11434. Nothing is sent to another host.");
    }

} // namespace

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QUrl writes IPv6 hosts in their shortest form, without brackets.
    if (host == QLatin1String("::1"))
        return true;
    if (host.startsWith(QLatin1String("::ffff:"), Qt::CaseInsensitive))
        return isLoopbackIPv4(host.mid(7));
    return isLoopbackIPv4(host);
}

Check check(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    QString withScheme = text;
    if (!text.contains(QLatin1String("://")))
        withScheme = QStringLiteral("http://") + text;
    const QUrl url(withScheme, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() || !isLoopbackHost(url.host()))
        return { std::nullopt, refusalText() };
    return { url, QString() };
}

} // namespace LoopbackAddress
