// The settings pages on the real library: a fresh application folder whose
// config.ini remembers the administrator (so CMainIni's per-user keys and the
// pages' own share one user folder), the autostart folder inside it, and the
// administrator logged in.
#pragma once

#include "../ui/WhenShown.h"
#include "core/FacadeTestSupport.h"
#include "core/UserFolder.h"
#include "platform/CIniFile.h"
#include "platform/CVolumeList.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <functional>

// Clicks button `index` of the next message box; -1 escapes it.
inline void AnswerBox(int index, QString *text = nullptr)
{
    WhenShown<CMessageBox>([index, text](CMessageBox *box) {
        if (text)
            *text = box->text();
        if (index >= 0) {
            box->buttons().at(index)->click();
            return;
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &escape);
    });
}

inline QString ToastText()
{
    return FancyMessageBox::instance()->text();
}

class SettingsTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        writeFile(QStringLiteral("config.ini"), appConfig() + home.Silent().ConfigText().toUtf8());
        m_xdgPrevious = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home.FilePath(QStringLiteral("xdg")).toUtf8());
        FacadeTest::SetUp();
        logInAdmin();
        userFolder = userFolderPath(QStringLiteral("admin"));
        QDir().mkpath(userFolder);
    }
    void TearDown() override
    {
        CVolumeList::clearOverride();
        qputenv("XDG_CONFIG_HOME", m_xdgPrevious);
        FacadeTest::TearDown();
    }

    // The program-wide config.ini before the library and CMainIni read it.
    virtual QByteArray appConfig() const
    {
        return "[Local]\nautoConnectDevice=false\nlanguage=English\n[Login]\nusername=admin\n";
    }

    void writeFile(const QString &relative, const QByteArray &text)
    {
        const QString path = home.FilePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    CIniFile appIni() const { return CIniFile(home.FilePath(QStringLiteral("config.ini"))); }
    CIniFile userIni() const { return CIniFile(userFolder + QStringLiteral("/config.ini")); }

    QString userFolder;

private:
    QByteArray m_xdgPrevious;
};
