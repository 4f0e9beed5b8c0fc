#pragma once

#include "core/aiusage/AIUsageReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How the answers and the AI screen say what part of a tool's history the
// figures leave out.
namespace AIUsageReader {

// The places of one tool's notes of one kind: paths under the home folder
// written from "~", the first three, then how many more; empty for none.
QString notePlaces(const QList<HistoryNote>& notes, AITool tool, HistoryNote::Kind kind);

// Why a tool's figures leave something out, one phrase per kind of note
// ("some of its history could not be read (no permission): ~/…", "its
// database could not be read (locked by another program): ~/…"); empty when
// its history was read whole.
QStringList noteReasons(const QList<HistoryNote>& notes, AITool tool);

// The sentence for a tool whose figures leave something out, with its
// reason and where; none when its history was read whole.
std::optional<QString> historyNotesSentence(const QList<HistoryNote>& notes, AITool tool);

} // namespace AIUsageReader
