// The device video colour dialog against the real library and the simulator:
// what a read shows, what OK writes back (and what it keeps), whose answers
// it takes, and how failures and missing rights end.
#include "LiveDialogsDevsim.h"
#include "liveview/dialogs/CVideoColorDlg.h"
#include "ui/CSliderWithLabel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstring>

using namespace std::chrono_literals;

namespace {

void put(QByteArray *record, int offset, int32_t value)
{
    std::memcpy(record->data() + offset, &value, sizeof value);
}

int32_t get(const QByteArray &record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record.constData() + offset, sizeof value);
    return value;
}

// The 204-byte record 356 travels as the device's records 94 (bytes 0-83)
// and 84 (bytes 84-203).
QJsonArray storedRecord(int channel, const QByteArray &record)
{
    return QJsonArray {
        QJsonObject { { "command", 94 }, { "channel", channel }, { "hex", QString(record.left(84).toHex()) } },
        QJsonObject { { "command", 84 }, { "channel", channel }, { "hex", QString(record.mid(84).toHex()) } },
    };
}

class VideoColorDlgTest : public LiveDialogsDevsim
{
protected:
    void startWithRecords()
    {
        QByteArray second(CVideoColorDlg::kRecordSize, '\0');
        second[0] = char(0xAB); // a byte the form does not show
        put(&second, 40, 1); // flip
        put(&second, 100, 0x5A5A); // between the two records' edges
        put(&second, 112, 70);
        put(&second, 116, 61);
        put(&second, 132, 77); // not a control
        put(&second, 136, 0x0305);
        put(&second, 188, 9);
        put(&second, 196, 0x0A1F); // a horizontal byte above 15 shows its low bits
        QByteArray first(CVideoColorDlg::kRecordSize, '\0');
        put(&first, 112, 11);
        put(&first, 44, 1);
        QJsonArray configs = storedRecord(1, second);
        for (const QJsonValue &entry : storedRecord(0, first))
            configs.append(entry);
        startDevice(configs);
    }

    QByteArray deviceRecord(int channel)
    {
        auto binary = [&](int command) {
            return QByteArray::fromHex(sim.Control(QJsonObject { { "cmd", "binary" }, { "device", 0 },
                                                       { "command", command }, { "channel", channel } })
                                           .value("hex")
                                           .toString()
                                           .toLatin1());
        };
        return binary(94) + binary(84);
    }

    static int slider(CVideoColorDlg &dialog, const char *name)
    {
        return dialog.findChild<CSliderWithLabel *>(QLatin1String(name))->value();
    }
    static QCheckBox *check(CVideoColorDlg &dialog, const char *name)
    {
        return dialog.findChild<QCheckBox *>(QLatin1String(name));
    }
};

TEST_F(VideoColorDlgTest, ShowsItsChannelsRecordAndWritesDefaultsKeepingTheRest)
{
    startWithRecords();
    CVideoColorDlg dialog;
    dialog.show();
    // A read for channel 1 asked for over one still out for channel 0: only
    // the latest request lands in the form.
    EXPECT_GT(dialog.requestVideoColor(device, 0), 0);
    EXPECT_GT(dialog.requestVideoColor(device, 1), 0);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    ASSERT_TRUE(PumpEvents([&] { return dialog.okButton()->isEnabled(); }, 10s)) << "no answer";
    PumpEvents([] { return false; }, 300ms);

    EXPECT_EQ(slider(dialog, "sliderLight1"), 70);
    EXPECT_EQ(slider(dialog, "sliderContrast1"), 61);
    EXPECT_EQ(slider(dialog, "sliderHA1"), 5);
    EXPECT_EQ(slider(dialog, "sliderVA1"), 3);
    EXPECT_EQ(slider(dialog, "sliderGain2"), 9);
    EXPECT_EQ(slider(dialog, "sliderHA2"), 15);
    EXPECT_EQ(slider(dialog, "sliderVA2"), 10);
    EXPECT_TRUE(check(dialog, "checkBoxFlip")->isChecked());
    EXPECT_FALSE(check(dialog, "checkBoxMirror")->isChecked());

    // Answers that are not the dialog's own reads change nothing: another
    // channel's, or one for this channel in someone else's buffer.
    QByteArray foreign(CVideoColorDlg::kRecordSize, char(0x11));
    dialog.onGetDevConfig(device, 0, 356, foreign.constData(), foreign.size(), 1);
    dialog.onGetDevConfig(device, 1, 356, foreign.constData(), foreign.size(), 1);
    dialog.onGetDevConfig(device, 1, 355, foreign.constData(), foreign.size(), 1);
    EXPECT_EQ(slider(dialog, "sliderLight1"), 70);
    EXPECT_EQ(dialog.record().at(0), char(0xAB));

    QTest::mouseClick(dialog.defaultButton(), Qt::LeftButton);
    clearToast();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_TRUE(PumpEvents([&] { return !dialog.isVisible(); }, 10s)) << lastToast().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(lastToast(), QStringLiteral("Save Success !"));

    const QByteArray stored = deviceRecord(1);
    ASSERT_EQ(stored.size(), CVideoColorDlg::kRecordSize);
    for (int set : { 112, 172 }) {
        EXPECT_EQ(get(stored, set), 50);
        EXPECT_EQ(get(stored, set + 4), 50);
        EXPECT_EQ(get(stored, set + 8), 50);
        EXPECT_EQ(get(stored, set + 12), 50);
        EXPECT_EQ(get(stored, set + 16), 0);
        EXPECT_EQ(get(stored, set + 24), 0x0808);
    }
    EXPECT_EQ(get(stored, 40), 0);
    EXPECT_EQ(get(stored, 44), 0);
    EXPECT_EQ(stored.at(0), char(0xAB));
    EXPECT_EQ(get(stored, 100), 0x5A5A);
    EXPECT_EQ(get(stored, 132), 77);
    // Channel 0 was never written.
    EXPECT_EQ(get(deviceRecord(0), 112), 11);
}

TEST_F(VideoColorDlgTest, AFailedSaveStaysOpenUntilARetrySucceeds)
{
    startWithRecords();
    CVideoColorDlg dialog;
    dialog.show();
    ASSERT_GT(dialog.requestVideoColor(device, 1), 0);
    ASSERT_TRUE(PumpEvents([&] { return dialog.okButton()->isEnabled(); }, 10s));

    ASSERT_TRUE(sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "setConfig"));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_TRUE(PumpEvents([&] { return lastToast().startsWith(QLatin1String("Save Fail nRet=")); }, 10s))
        << lastToast().toStdString();
    EXPECT_NE(lastToast(), QStringLiteral("Save Fail nRet=1"));
    EXPECT_TRUE(dialog.isVisible());

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_TRUE(PumpEvents([&] { return !dialog.isVisible(); }, 10s)) << lastToast().toStdString();
    EXPECT_EQ(lastToast(), QStringLiteral("Save Success !"));
    EXPECT_EQ(get(deviceRecord(1), 112), 70);
}

TEST_F(VideoColorDlgTest, AFailedReadClosesTheDialogAndNeverWrites)
{
    startWithRecords();
    CVideoColorDlg dialog;
    dialog.show();
    ASSERT_TRUE(sim.SetNextError(0, RAVOK_ERR_NO_RIGHT, "getConfig"));
    ASSERT_GT(dialog.requestVideoColor(device, 1), 0);
    ASSERT_TRUE(PumpEvents([&] { return !dialog.isVisible(); }, 10s));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(lastToast(), QStringLiteral("Get Video Color Failed"));

    // OK is off without a good read: a zeroed record would wipe the device's.
    sim.ClearReceived(0);
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.onApply();
    PumpEvents([] { return false; }, 300ms);
    EXPECT_TRUE(sim.Received(0, "setConfig").isEmpty());
    EXPECT_EQ(get(deviceRecord(1), 112), 70);
}

} // namespace
