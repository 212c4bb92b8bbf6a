// A temporary application folder for UI tests: optionally the built default
// skin linked in, a config.ini of the case's own, the settings loaded and the
// skin state fresh.
#pragma once

#include "CTestHost.h"
#include "TestPaths.h"
#include "core/CMainIni.h"
#include "ui/CSkinManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class CSkinTestHome
{
public:
    explicit CSkinTestHome(bool withDefaultSkin, const QByteArray &config = QByteArray())
    {
        EnsureTestApplication();
        if (withDefaultSkin)
            QFile::link(TestPaths::AppDir() + QStringLiteral("/skin"), m_home.FilePath("skin"));
        if (!config.isEmpty())
            Write("config.ini", config);
        CMainIni::ScreenMetrics screen;
        screen.width = 1440;
        screen.height = 900;
        CMainIni::setScreenOverride(screen);
        CMainIni::loadData();
        resetSkin();
        if (withDefaultSkin)
            loadSkin();
    }
    ~CSkinTestHome()
    {
        resetSkin();
        CMainIni::clearScreenOverride();
    }

    void Write(const QString &relative, const QByteArray &text)
    {
        const QString path = m_home.FilePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    QString Path() const { return m_home.Path(); }

private:
    CTempHome m_home;
};
