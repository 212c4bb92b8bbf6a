// The TV-wall page and the decoder screen against the recording stand-in of
// the client library: a fresh application folder, a logged-in operator, the
// shared device models, decoders and cameras the stand-in knows, record 63
// served to the blocking reads, and helpers that answer modal windows.
#pragma once

#include "operations/OperationsTestSupport.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/CModelManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/SkinTestHome.h"
#include "ui/WhenShown.h"

#include <QByteArray>
#include <QMimeData>
#include <QStandardItemModel>

#include <cstring>
#include <memory>
#include <vector>

// The operator Tesra_Client_GetLoginedUser reports from now on; an empty
// name reports no log-in.
void SetTestLoggedInUser(const char *name);

class TvWallTest : public OperationsTest
{
protected:
    void SetUp() override
    {
        home = std::make_unique<CSkinTestHome>(false);
        OperationsTest::SetUp();
        FancyMessageBox::destroyInstance();
        SetTestLoggedInUser("admin");
        models = CModelManager::Instance();
    }

    void TearDown() override
    {
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
        SetTestLoggedInUser("");
        home.reset();
    }

    QString userFolder() const { return home->Path() + QStringLiteral("/data/users/admin"); }
    static QString toast()
    {
        FancyMessageBox *box = FancyMessageBox::instance();
        return box ? box->text() : QString();
    }

    // A device the stand-in knows.
    static Tesra_DeviceInfo device(int id, int type, int analog, int digital, int loginHandle = 1,
        const char *address = "192.168.1.20", const char *password = "cam-secret")
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        info.DeviceID = id;
        info.DeviceType = type;
        info.AnalogChan = analog;
        info.DigitalChan = digital;
        info.LoginHandle = loginHandle;
        info.Status = loginHandle > 0 ? 1 : 0;
        info.Port = 34568;
        std::snprintf(info.Name, sizeof info.Name, "Dev%d", id);
        std::strncpy(info.Address, address, sizeof info.Address - 1);
        std::strncpy(info.Password, password, sizeof info.Password - 1);
        CExportRecorder::AddDevice(info);
        return info;
    }

    // Serves record 63 to the blocking read and answers saves with `saved`.
    static void serveRecord(const DIGIT_CHANNEL_CONFIG_INFO &record, int read = 1, int saved = 1)
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
        CExportRecorder::Serve("Tesra_Client_GetDeviceConfig_V2", TESRA_CFG_DIGIT_CHANNEL,
            std::vector<unsigned char>(bytes, bytes + sizeof record), read);
        CExportRecorder::Serve("Tesra_Client_SetDeviceConfig_V2", TESRA_CFG_DIGIT_CHANNEL, {}, saved);
    }
    static std::unique_ptr<DIGIT_CHANNEL_CONFIG_INFO> emptyRecord()
    {
        auto record = std::make_unique<DIGIT_CHANNEL_CONFIG_INFO>();
        std::memset(record.get(), 0, sizeof *record);
        return record;
    }

    // Rows of a device model as the device lists drag them: each a map of
    // role to value.
    static QMimeData *itemDrag(const std::vector<std::vector<std::pair<int, QVariant>>> &rows)
    {
        QStandardItemModel source;
        QModelIndexList indexes;
        for (const auto &roles : rows) {
            auto *item = new QStandardItem(QStringLiteral("row"));
            for (const auto &role : roles)
                item->setData(role.second, role.first);
            source.appendRow(item);
            indexes.append(source.indexFromItem(item));
        }
        return source.mimeData(indexes);
    }

    std::unique_ptr<CSkinTestHome> home;
    CModelManager *models = nullptr;
};
