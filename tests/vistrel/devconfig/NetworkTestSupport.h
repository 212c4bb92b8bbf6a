// The network window inside the configuration window, against the recording
// stand-in of the client library: a recorder bound on channel 0, its ability
// record answered with the bytes a test names, the window opened as the
// frame opens it, and the pages' reads answered as the library answers.
// NetPageTest drives one page on its own the way the window drives it.
#pragma once

#include "ConfigFrameTestSupport.h"

#include "devconfig/network/CNetworkConfig.h"

#include <QSignalSpy>
#include <QStackedLayout>
#include <QTabWidget>

#include <initializer_list>
#include <memory>

inline QByteArray abilityRecord(std::initializer_list<int> bytes)
{
    QByteArray record(Tesra_DeviceAbility::kSize, '\0');
    for (int b : bytes)
        record[b] = 1;
    return record;
}

// Every byte the tab table reads.
inline QByteArray allNetworkAbilities()
{
    QByteArray record(Tesra_DeviceAbility::kSize, '\0');
    for (int row = 1; row < CNetworkConfig::kRows; ++row)
        record[CNetworkConfig::rowAbility(row)] = 1;
    return record;
}

inline QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// A little-endian 32-bit integer of a record.
inline int32_t i32At(const QByteArray &record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, 4);
    return value;
}

// The record a configuration write handed the library.
inline QByteArray sentBytes(const ExportCall &call)
{
    return QByteArray(reinterpret_cast<const char *>(call.bytes.data()), qsizetype(call.bytes.size()));
}

class NetworkWindowTest : public ConfigFrameTest
{
protected:
    // Two channels: picking a channel of a larger device goes back to the
    // button panel.
    static constexpr long kLogin = 9;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        showWindow();
        device(int(kLogin), 0, 0, 2);
    }

    // Binds the recorder and answers its ability read.
    void bind(const QByteArray &abilities, long login = kLogin)
    {
        pick(login, 0);
        ASSERT_TRUE(answerLast(0, abilities));
        QApplication::processEvents();
    }
    // The network window in front, as the "Network" button brings it.
    CNetworkConfig *open()
    {
        window->onFunctionSelected(17);
        QApplication::processEvents();
        return qobject_cast<CNetworkConfig *>(window->pageOf(17));
    }
    // Back to the button panel, as Cancel does.
    void close()
    {
        window->onReturnMainPanel();
        QApplication::processEvents();
    }
    static int readsOf(int cmd)
    {
        int n = 0;
        for (const ExportCall &r : reads())
            n += r.args.at(2) == cmd ? 1 : 0;
        return n;
    }
    static std::vector<int> savedIds()
    {
        std::vector<int> ids;
        for (const ExportCall &s : saves())
            ids.push_back(int(s.args.at(2)));
        return ids;
    }
};

// One page on its own: records go into its buffer and reach onUpdateConfig
// as the window sends them; a save is what its saveConfig carries.
template <typename Page> class NetPageTest : public ConfigFrameTest
{
protected:
    static constexpr long kLogin = 5;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        savedAbility = g_deviceAbility;
        std::memset(&ability, 0, sizeof ability);
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 0;
        g_configDeviceType = 0;
        page = std::make_unique<Page>();
    }
    void TearDown() override
    {
        page.reset();
        g_deviceAbility = savedAbility;
        g_configChannel = 0;
        g_configDeviceType = 0;
        ConfigFrameTest::TearDown();
    }

    void load(const QByteArray &record, int ok = 1)
    {
        std::memcpy(page->configBuffer(), record.constData(), size_t(page->configLength()));
        loaded = record;
        page->onUpdateConfig(page->configId(), g_configLogin, g_configChannel, page->configBuffer(), ok);
    }
    // The record the save sent; empty when nothing was sent.
    QByteArray save()
    {
        QSignalSpy spy(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        if (spy.isEmpty())
            return QByteArray();
        const int length = spy.at(0).at(2).toInt();
        return QByteArray(page->configBuffer(), length);
    }
    // True when every offset at which `sent` differs from the loaded record
    // lies in one of the [from, to) ranges.
    bool changedOnlyWithin(const QByteArray &sent, std::initializer_list<std::pair<int, int>> ranges) const
    {
        for (int offset : changedOffsets(loaded, sent)) {
            bool inside = false;
            for (const auto &r : ranges)
                inside = inside || (offset >= r.first && offset < r.second);
            if (!inside) {
                ADD_FAILURE() << "byte " << offset << " changed";
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<Page> page;
    QByteArray loaded;
    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
};
