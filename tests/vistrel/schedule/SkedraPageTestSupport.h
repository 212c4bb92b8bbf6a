// The record-plan page's tests on the real library: the settings pages'
// fresh folder with the administrator logged in, the default skin, the device
// models, and a launcher that only notes what it was asked to start.
#pragma once

#include "../settings/SettingsTestSupport.h"
#include "TestPaths.h"
#include "schedule/CSkedraLauncher.h"
#include "ui/CModelManager.h"
#include "ui/CSkinManager.h"

#include <QStringList>

struct StartRequest
{
    QString program;
    QStringList arguments;
    QByteArray input;
};

class SkedraPageTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        QFile::link(TestPaths::AppDir() + QStringLiteral("/skin"), home.FilePath("skin"));
        SettingsTest::SetUp();
        loadSkin();
        CModelManager::Instance();
        CSkedraLauncher::setStarter(
            [this](const QString &program, const QStringList &arguments, const QByteArray &input) {
                starts.append({ program, arguments, input });
                return true;
            });
    }
    void TearDown() override
    {
        CSkedraLauncher::setStarter(nullptr);
        CModelManager::UnInstance();
        resetSkin();
        SettingsTest::TearDown();
    }

    int runStatus() const { return appIni().Int(QStringLiteral("Skedra/RunStatus"), -99); }
    void setRunStatus(int value) { ASSERT_TRUE(appIni().SetInt(QStringLiteral("Skedra/RunStatus"), value)); }

    QList<StartRequest> starts;
};
