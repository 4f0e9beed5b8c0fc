#pragma once

#include "core/aiusage/AIModels.h"

#include <QList>
#include <QString>

// Gemini CLI saves each chat as one JSON file in a "chats" folder under
// ~/.gemini/tmp/<project hash>/, and the project hash folder may hold a
// ".project_root" file naming the project's folder.
namespace AIUsageReader {

// One chat file into none or one session ("gemini-" + its sessionId, or the
// file name without extension). Every message with a time is an event; its
// tokens go to the bucket of its hour and model; Gemini CLI records no cost.
// A chat that is not one whole JSON object gives none. The chat streams past
// through a buffer of fixed size and its messages are credited as they come,
// so memory does not grow with the chat and time grows in step with it.
QList<AISession> readGemini(const QString& chatPath);

} // namespace AIUsageReader
