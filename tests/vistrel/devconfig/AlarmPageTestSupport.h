// The camera masking and video loss pages on their own, fed records as the
// configuration window feeds them (the record in the page's buffer, then the
// update) and saved as Apply saves them. Both records carry the same header
// fields and linkage block, so one fixture drives either page.
#pragma once

#include "ConfigFrameTestSupport.h"

#include "devconfig/alarm/CAlarmLinkagePanel.h"
#include "devconfig/alarm/CSetSoundPlayType.h"
#include "devconfig/alarm/CVDBlindDetect.h"
#include "devconfig/alarm/CVDVideoLoss.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/CCheckGroupWidget.h"

#include <QComboBox>
#include <QSignalSpy>

#include <cstddef>
#include <cstring>
#include <memory>

// Lets the same fixture test two alarm pages, with AlarmPageTraits naming the record type that
// belongs to each page class. A test fills rec, load copies it into the page's buffer and
// announces it as a read, and save runs the page's own save. The outcome is then read from that
// same buffer through sent or sentBytes, while rec still holds the input to compare with. SetUp
// sets the global ability, login, channel and device type before it builds the page.
template <typename Page> struct AlarmPageTraits;
template <> struct AlarmPageTraits<CVDBlindDetect>
{
    using Record = SHELTER_ALARM_CONFIG_INFO;
};
template <> struct AlarmPageTraits<CVDVideoLoss>
{
    using Record = VIDEO_LOSS_ALARM_CONFIG_INFO;
};

inline QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

template <typename Page> class AlarmPageTest : public ConfigFrameTest
{
protected:
    using Record = typename AlarmPageTraits<Page>::Record;
    static constexpr long kLogin = 5;

    void SetUp() override
    {
        ConfigFrameTest::SetUp();
        // The old pointer is kept because the global will point into this fixture, which does not
        // outlive the test.
        savedAbility = g_deviceAbility;
        std::memset(&ability, 0, sizeof ability);
        g_deviceAbility = &ability;
        g_configLogin = kLogin;
        g_configChannel = 0;
        g_configDeviceType = 0;
        page = std::make_unique<Page>();
        // The runner only notes the dialog it is given, so a test can see which one was asked for
        // without having to close it.
        page->linkage()->setDialogRunner([this](QWidget *dialog) { dialogsRun << dialog; });
        rec = std::make_unique<Record>();
        std::memset(rec.get(), 0, sizeof(Record));
    }
    void TearDown() override
    {
        // The page is destroyed first, while the global ability it was built with is still in
        // place.
        page.reset();
        g_deviceAbility = savedAbility;
        g_configChannel = 0;
        g_configDeviceType = 0;
        ConfigFrameTest::TearDown();
    }

    // A device with every linkage, `channels` channels, 2 outputs, valid
    // delays and a voice list of 1 ("Alarm"), 550 ("Custom") and -2.
    void fullRecord(int channels = 4)
    {
        // Clearing first means that any field not set below is 0, whatever the test wrote earlier.
        std::memset(rec.get(), 0, sizeof(Record));
        Record &r = *rec;
        r.PhoneReportSupported = r.RecordSupported = r.SnapSupported = r.FtpSupported = 1;
        r.PtzSupported = r.LogSupported = r.VoiceSupportedType2 = r.VoiceSupported = 1;
        r.ChannelCount = channels;
        r.AlarmOutCount = 2;
        r.Enable = 1;
        r.Linkage.RecordDelay = 30;
        r.Linkage.AlarmOutDelay = 20;
        r.Linkage.PtzOn = 1;
        // Both voice lists get the same entries, so a test sees the same voices whichever list the
        // page reads.
        for (Tesra_AlarmVoiceList *list : { &r.VoicesType2, &r.Voices }) {
            list->Count = 3;
            const int ids[] = { 1, 550, -2 };
            const char *names[] = { "Alarm", "Custom", "Custom2" };
            for (int i = 0; i < 3; ++i) {
                list->Entries[i].Id = ids[i];
                // At most one byte less than the field is copied, and the memset above left that
                // last byte 0, so the name stays terminated.
                std::strncpy(list->Entries[i].Name, names[i], TESRA_ALARM_VOICE_NAME - 1);
            }
        }
    }
    Tesra_AlarmLinkage &block() { return rec->Linkage; }

    void load(int channel = 0)
    {
        // The global channel and the channel in the update are kept equal, so the update is meant
        // for the page's current channel.
        g_configChannel = channel;
        std::memcpy(page->configBuffer(), rec.get(), sizeof(Record));
        page->onUpdateConfig(Page::kConfigId, kLogin, channel, page->configBuffer(), 1);
    }
    // The record after Apply, and whether it went out.
    bool save()
    {
        // True means exactly one saveConfig signal; none and two both give false.
        QSignalSpy saved(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        return saved.count() == 1;
    }
    // This is a view of the live buffer, which the next load overwrites; sentBytes gives a copy
    // that lasts.
    const Record &sent() const { return *reinterpret_cast<const Record *>(page->configBuffer()); }
    QByteArray sentBytes() const { return QByteArray(page->configBuffer(), int(sizeof(Record))); }
    QByteArray recordBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(rec.get()), int(sizeof(Record)));
    }

    template <typename W> W *w(const char *name) const
    {
        // The word template is required because the type of page depends on Page. A name that is
        // not found fails the test but does not stop it, so callers may receive null.
        W *found = page->template findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char *name) const
    {
        QWidget *widget = w<QWidget>(name);
        // SetUp never shows the page, so isVisible would be false for every widget; isHidden still
        // reports what the page chose.
        return widget && !widget->isHidden();
    }

    Tesra_DeviceAbility ability {};
    Tesra_DeviceAbility *savedAbility = nullptr;
    std::unique_ptr<Page> page;
    std::unique_ptr<Record> rec;
    QList<QWidget *> dialogsRun;
};
