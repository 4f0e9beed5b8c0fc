# Precompiled headers: most of a file's compile time here is reading Qt's,
# the standard library's and the test framework's headers, the same for every
# file. They cut a build from nothing by about a third.
option(QUORLANE_PRECOMPILE_HEADERS "Precompile the common Qt, standard and test headers" ON)

set(QUORLANE_PCH_CORE
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonObject> <QList> <QObject>
    <QString> <QStringList> <algorithm> <cmath> <cstdint> <functional> <memory> <optional> <string> <string_view>
    <vector>)
set(QUORLANE_PCH_PLATFORM <QDBusConnection> <QDBusMessage> <QDBusReply> <QUrl>)
set(QUORLANE_PCH_UI
    <QApplication> <QColor> <QFont> <QFontMetricsF> <QHBoxLayout> <QImage> <QKeyEvent> <QLabel> <QLinearGradient>
    <QMouseEvent> <QPainter> <QPainterPath> <QPointer> <QTimer> <QVBoxLayout> <QWidget>)
set(QUORLANE_PCH_TESTS <QSignalSpy> <QTemporaryDir> <QTest>)

# quorlane_precompile(<target> <header>...): C++ files of <target> start from
# the given headers, precompiled once for the target.
function(quorlane_precompile target)
  if(QUORLANE_PRECOMPILE_HEADERS)
    # C files (the Wayland protocol code) take none of them.
    set(headers)
    foreach(header IN LISTS ARGN)
      string(REPLACE ">" "$<ANGLE-R>" header "${header}")
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()
