#include "core/seams/RegularFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <limits>
#include <optional>

TEST(RegularFile, ReadsOnlyRegularFilesAndNeverWaits)
{
    TemporaryHome home;
    const QString h = home.path();
    ASSERT_TRUE(writeTextFile(h + "/text", "four"));
    ASSERT_TRUE(writeTextFile(h + "/empty", ""));
    ASSERT_TRUE(QDir().mkpath(h + "/folder"));
    ASSERT_TRUE(makeFifo(h + "/fifo"));
    ASSERT_TRUE(QFile::link(h + "/text", h + "/link-to-text"));
    ASSERT_TRUE(QFile::link(h + "/fifo", h + "/link-to-fifo"));
    ASSERT_TRUE(QFile::link(h + "/missing", h + "/dangling"));

    struct Case {
        const char* name;
        qint64 maxBytes;
        std::optional<QByteArray> contents;
        bool regularOrAbsent;
    };
    const qint64 any = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        { "text", any, "four", true },
        { "text", 4, "four", true },
        { "text", 3, std::nullopt, true }, // more than the caller takes
        { "empty", 0, "", true },
        { "link-to-text", any, "four", true },
        { "missing", any, std::nullopt, true },
        { "dangling", any, std::nullopt, true },
        { "text/below", any, std::nullopt, true }, // a file where a folder should be
        { "folder", any, std::nullopt, false },
        { "fifo", any, std::nullopt, false },
        { "link-to-fifo", any, std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = h + "/" + c.name;
        std::optional<QByteArray> contents = "unset";
        EXPECT_TRUE(finishesWithoutWaitingOn({ h + "/fifo" }, [&] { contents = readRegularFile(path, c.maxBytes); }));
        EXPECT_EQ(contents, c.contents);
        EXPECT_EQ(isRegularFileOrAbsent(path), c.regularOrAbsent);
    }
}
