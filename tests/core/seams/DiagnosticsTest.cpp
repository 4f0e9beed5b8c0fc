#include "core/seams/Diagnostics.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <thread>

// The window's thread and the store worker's write lines at the same time:
// each line comes out whole, never run into another.
TEST(Diagnostics, LinesFromTwoThreadsNeverRunIntoEachOther)
{
    const QByteArray a(300, 'a');
    const QByteArray b(300, 'b');
    testing::internal::CaptureStdout();
    std::thread other([&] {
        for (int i = 0; i < 2000; ++i)
            writeDiagnosticLine(b);
    });
    for (int i = 0; i < 2000; ++i)
        writeDiagnosticLine(a);
    other.join();
    const QByteArray out = QByteArray::fromStdString(testing::internal::GetCapturedStdout());
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_EQ(lines.size(), 4001);
    EXPECT_TRUE(lines.last().isEmpty());
    int as = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(lines[i] == a || lines[i] == b) << "line " << i << ": " << lines[i].left(80).toStdString();
        as += lines[i] == a;
    }
    EXPECT_EQ(as, 2000);
}
