// The device manager page against the real library: a fresh application
// folder (optionally at another interface scale), the administrator logged
// in, the shared device models, and helpers that answer the page's modal
// boxes and dialogs from inside their event loops.
#pragma once

#include "app/CFuncWidgetManager.h"
#include "core/FacadeTestSupport.h"
#include "core/RecordText.h"
#include "devices/manager/CDeviceManagerWidget.h"
#include "devices/manager/DeviceManagerForm.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CLoadingTableView.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

class DeviceManagerTest : public FacadeTest
{
protected:
    // Interface zoom level written before the settings load (scale 1 + 0.25 x level).
    virtual int ZoomLevel() const { return 0; }
    virtual QByteArray ExtraConfig() const { return QByteArray(); }

    void SetUp() override
    {
        // Added devices are not logged in behind the test's back.
        QFile config(home.FilePath(QStringLiteral("config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[Local]\nautoConnectDevice=false\nlanguage=English\n[Login]\nusername=admin\n");
        if (ZoomLevel() > 0)
            config.write(QStringLiteral("[GUI]\nCustomZoom=true\nZoomMultiple=%1\n").arg(ZoomLevel()).toLatin1());
        config.write(ExtraConfig());
        if (!ExtraConfig().contains("[LanSearch]"))
            config.write(home.Silent().ConfigText().toUtf8());
        config.close();
        FacadeTest::SetUp();
        FancyMessageBox::instance()->setText(QString());
        models = CModelManager::Instance();
        logInAdmin();
    }

    void TearDown() override
    {
        answers.reset();
        page.reset();
        CFuncWidgetManager::UnInstance();
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
    }

    CDeviceManagerWidget *MakePage()
    {
        page = std::make_unique<CDeviceManagerWidget>();
        return page.get();
    }
    const DeviceManagerForm &Form() const { return page->form(); }

    static QString TakeToast()
    {
        const QString text = FancyMessageBox::instance()->text();
        FancyMessageBox::instance()->setText(QString());
        return text;
    }

    // Adds a device by address straight through the facade (the models follow).
    int AddDevice(const QString &name, const QString &address, int vendor = 0, const QString &password = QString(),
        int port = 34567)
    {
        return facade->addDevice(
            0, 0, address, port, QString(), QStringLiteral("admin"), password, name, vendor, 1, 2, 1);
    }
    // A device the library tries to log in to (another vendor's, or one
    // edited): a loopback address at the home's silent port, so that nothing
    // outside the machine is asked and nothing on it answers.
    int AddSilentDevice(const QString &name, const QString &address, int vendor = 0)
    {
        return AddDevice(name, address, vendor, QString(), home.Silent().DevicePort());
    }

    Tesra_DeviceInfo Device(long id)
    {
        Tesra_DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        facade->getDeviceInfo(id, &info);
        return info;
    }

    // A search answer as the library reports it, through the model's own slot;
    // an address with ':' is an IPv6 answer (mode 1).
    void Searched(const QString &address, const QString &serial, int deviceType = 2, const QString &randomUser = {},
        const QString &randomPassword = {}, const QString &name = {}, int vendor = 0)
    {
        Tesra_LanDeviceInfo info;
        std::memset(&info, 0, sizeof info);
        const bool ipv6 = address.contains(QLatin1Char(':'));
        if (ipv6) { // 40 bytes from offset 288, as the search record holds it
            const QByteArray text = address.toUtf8().left(39);
            std::memcpy(reinterpret_cast<char *>(&info) + 288, text.constData(), size_t(text.size()));
        } else {
            RecordText::copy(info.IP, sizeof info.IP, address);
        }
        RecordText::copy(info.SerialNo, sizeof info.SerialNo, serial);
        RecordText::copy(info.MAC, sizeof info.MAC, QStringLiteral("02:00:00:00:00:%1").arg(serial.right(2)));
        info.TcpPort = 34567;
        info.DeviceKind = deviceType;
        info.Vendor = vendor;
        // A name of 64 bytes or more fills the field, without a terminator.
        const QByteArray hostName = name.toUtf8();
        std::memcpy(info.HostName, hostName.constData(), std::min(sizeof info.HostName, size_t(hostName.size())));
        RecordText::copy(info.Text328, sizeof info.Text328, randomUser);
        RecordText::copy(info.Text336, sizeof info.Text336, randomPassword);
        models->onDeviceSearched(info, ipv6 ? 1 : 0);
    }

    int RowOf(QStandardItemModel *model, long id) const
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row, 0)->data(CModelManager::RoleId).toLongLong() == id)
                return row;
        }
        return -1;
    }

    // The object names of the tool buttons in a cell of the added table, in
    // order, with "-" for an empty square.
    QStringList CellButtons(int row, int column) const
    {
        QStringList names;
        auto *cell = qobject_cast<CItemOperationWidget *>(
            Form().ExistingDevices->indexWidget(models->model(6)->index(row, column)));
        if (!cell)
            return names;
        for (QWidget *child : cell->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            names << (qobject_cast<QToolButton *>(child) ? child->objectName() : QStringLiteral("-"));
        return names;
    }

    // Runs the action on the first modal window of type T once it shows
    // (inside its event loop); the timer gives up after five seconds. The
    // timer belongs to the case: one still waiting when the case ends (its
    // window never showed) must not answer the next case's window through
    // the finished case's captures.
    template <typename T> void WhenModal(std::function<void(T *)> action)
    {
        auto *timer = new QTimer(answers.get());
        auto tries = std::make_shared<int>(0);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, action, tries]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *found = qobject_cast<T *>(w);
                if (found && found->isVisible() && QApplication::activeModalWidget()) {
                    timer->stop();
                    timer->deleteLater();
                    action(found);
                    return;
                }
            }
            if (++*tries > 1000) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }

    void AnswerQuestion(int button)
    {
        WhenModal<CMessageBox>([button](CMessageBox *box) {
            if (button >= 0) {
                box->buttons().at(button)->click();
                return;
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        });
    }

    CModelManager *models = nullptr;
    std::unique_ptr<CDeviceManagerWidget> page;
    std::unique_ptr<QObject> answers = std::make_unique<QObject>();
};
