// The application folder scripts/run prepares has the layout of the build's
// application folder: the programs start each other from it and every image
// the pages name is found in it.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The images the sources of the programs name, as paths below the
// application folder.
QStringList namedImages()
{
    // appIcon("x.png"), "icons/x.png" and CAppFolder::Path() + "/icons/x.png"
    // are the application folder's;
    // "/buttons/x.png" and the like follow the skin folder (the default skin
    // at zoom 100 %).
    static const QRegularExpression appIcon(QStringLiteral(R"re(appIcon\("([A-Za-z0-9_.-]+\.(?:png|gif|jpg))"\))re"));
    static const QRegularExpression appFile(QStringLiteral(R"re("(icons/[A-Za-z0-9_.-]+\.(?:png|gif|jpg))")re"));
    static const QRegularExpression skinFile(QStringLiteral(R"re("(/[A-Za-z]+/[A-Za-z0-9_.-]+\.(?:png|gif|jpg))")re"));
    static const QRegularExpression appPath(QStringLiteral(
        R"re(CAppFolder::Path\(\)\s*\+\s*QStringLiteral\("/([A-Za-z]+/[A-Za-z0-9_.-]+\.(?:png|gif|jpg))"\))re"));
    QSet<QString> images;
    for (const char *folder : { "vistrel", "skedra" }) {
        QDirIterator files(TestPaths::SourceFile(folder), { QStringLiteral("*.cpp"), QStringLiteral("*.h") },
            QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = appIcon.globalMatch(text); match.hasNext();)
                images.insert(QStringLiteral("icons/") + match.next().captured(1));
            for (auto match = appFile.globalMatch(text); match.hasNext();)
                images.insert(match.next().captured(1));
            QSet<QString> inAppFolder;
            for (auto match = appPath.globalMatch(text); match.hasNext();)
                inAppFolder.insert(match.next().captured(1));
            images.unite(inAppFolder);
            for (auto match = skinFile.globalMatch(text); match.hasNext();) {
                const QString path = match.next().captured(1);
                if (!inAppFolder.contains(path.mid(1)))
                    images.insert(QStringLiteral("skin/default") + path);
            }
        }
    }
    QStringList sorted = images.values();
    sorted.sort();
    return sorted;
}

} // namespace

TEST(InstalledLayout, TheRunFolderHasTheProgramsAndEveryImageThePagesName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess run;
    run.start(TestPaths::SourceFile("scripts/run"),
        { QStringLiteral("--build"), TestPaths::BuildFile(""), QStringLiteral("--home"), home.path(),
            QStringLiteral("--link-only") });
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().constData();
    // Only the layout: nothing prepared or started.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("config.ini"))));

    // Vistrel starts the watchdog, Skedra and the helpers from its folder.
    for (const char *program : { "Vistrel", "Skedra", "Keepsel", "Fallwick", "Rilmor", "Dorvel" }) {
        const QFileInfo info(home.filePath(QLatin1String(program)));
        EXPECT_TRUE(info.exists() && info.isExecutable()) << program;
    }
    // Everything of the build's application folder is there.
    for (const QString &entry : QDir(TestPaths::AppDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        EXPECT_TRUE(QFileInfo::exists(home.filePath(entry))) << entry.toStdString();

    const QStringList images = namedImages();
    ASSERT_GT(images.size(), 20) << "the sources were not read";
    QStringList missing;
    for (const QString &image : images) {
        if (!QFileInfo::exists(home.filePath(image)))
            missing.append(image);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
