// The device manager's dialogs against the real library: a fresh application
// folder, the administrator logged in, and the toast's last text.
#pragma once

#include "core/FacadeTestSupport.h"
#include "core/RecordText.h"
#include "ui/FancyMessageBox.h"

#include <QFile>
#include <QTest>

class DeviceDialogTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        // Added devices are not logged in behind the test's back.
        QFile config(home.FilePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[Local]\nautoConnectDevice=false\nlanguage=English\n[Login]\nusername=admin\n");
        config.write(home.Silent().ConfigText().toUtf8());
        config.close();
        FacadeTest::SetUp();
        logInAdmin();
        FancyMessageBox::instance()->setText(QString());
    }

    // The toast's text, cleared for the next check.
    static QString TakeToast()
    {
        const QString text = FancyMessageBox::instance()->text();
        FancyMessageBox::instance()->setText(QString());
        return text;
    }

    // The first device of the default group with that name; DeviceID 0 when none.
    Tesra_DeviceInfo DeviceNamed(const QString &name)
    {
        for (const Tesra_DeviceInfo &device : facade->readGroupDevices(0)) {
            if (RecordText::text(device.Name, sizeof device.Name) == name)
                return device;
        }
        return Tesra_DeviceInfo {};
    }

    QStringList GroupNames()
    {
        QStringList names;
        for (const Tesra_DeviceGroupInfo &group : facade->readGroups())
            names << RecordText::text(group.Name, sizeof group.Name);
        return names;
    }
};
