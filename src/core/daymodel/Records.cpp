#include "core/daymodel/Records.h"

bool Session::operator==(const Session& other) const
{
    return id == other.id && bundleID == other.bundleID && domain == other.domain && start == other.start
        && end == other.end;
}

bool ItemInfo::operator==(const ItemInfo& other) const
{
    return key == other.key && name == other.name && category == other.category && hidden == other.hidden
        && kind == other.kind;
}

bool CardRecord::operator==(const CardRecord& other) const
{
    return day == other.day && number == other.number && printedAt == other.printedAt && summary == other.summary;
}
