#include "core/app/CardHeaderNames.h"

#include "core/seams/MachineInfo.h"

#include <QStringList>

namespace {

bool isBlank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

QString trimmedOfBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// What firmware makers leave in the product name when they set none.
const char* const placeholders[] = {
    "system product name",
    "system name",
    "product name",
    "to be filled by o.e.m.",
    "default string",
    "not specified",
    "not applicable",
    "none",
    "n/a",
    "oem",
    "o.e.m.",
    "undefined",
    "unknown",
    "type1productconfigid",
    "all series",
    "invalid",
    "x.x",
};

bool isPlaceholder(const QString& name)
{
    const QString folded = name.toLower();
    for (const char* placeholder : placeholders) {
        if (folded == QLatin1String(placeholder))
            return true;
    }
    return false;
}

// SMBIOS chassis types, grouped as a person would name the machine.
QString chassisName(int type)
{
    switch (type) {
    case 8: // portable
    case 9: // laptop
    case 10: // notebook
    case 14: // sub notebook
    case 31: // convertible
    case 32: // detachable
        return QStringLiteral("LAPTOP");
    case 11: // hand held
    case 30: // tablet
        return QStringLiteral("TABLET");
    case 3: // desktop
    case 4: // low-profile desktop
    case 5: // pizza box
    case 6: // mini tower
    case 7: // tower
    case 13: // all in one
    case 15: // space-saving
    case 16: // lunch box
    case 24: // sealed-case PC
    case 35: // mini PC
    case 36: // stick PC
        return QStringLiteral("DESKTOP");
    case 17: // main server chassis
    case 23: // rack mount
    case 25: // multi-system chassis
    case 28: // blade
    case 29: // blade enclosure
        return QStringLiteral("SERVER");
    default:
        return {};
    }
}

} // namespace

QString cardUserName(const QString& fullName, const QString& loginName)
{
    const QStringList words = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return (words.isEmpty() ? loginName : words.first()).toUpper();
}

QString cardUserName(const MachineInfo& machine)
{
    return cardUserName(machine.userFullName(), machine.loginName());
}

QString cardMachineName(const QByteArray& productName, int chassisType)
{
    QString name = trimmedOfBlanks(QString::fromUtf8(productName));
    if (const qsizetype cut = name.indexOf(QLatin1String(" (")); cut >= 0)
        name = trimmedOfBlanks(name.left(cut));
    if (!name.isEmpty() && !isPlaceholder(name))
        return name.toUpper();
    if (const QString kind = chassisName(chassisType); !kind.isEmpty())
        return kind;
    return QStringLiteral("PC");
}

QString cardMachineName(const MachineInfo& machine)
{
    return cardMachineName(machine.productName(), machine.chassisType());
}
