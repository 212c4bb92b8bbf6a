// The maintenance and restore defaults pages against the real library and
// the simulator: the online offer the device reports, an upgrade image of
// the device's own format taken with its new version and a tampered one
// refused; the configuration file exported and imported again (the device
// asks for a restart), through the exchange block and by path, and a
// corrupted file refused; a recorder without maintenance of its own still
// exporting a file; and the restore bytes reaching the device.
#include "ConfigDevsimSupport.h"

#include "devconfig/maintenance/COtherToolFunctionConfig.h"
#include "devconfig/maintenance/CResumeDefaultConfig.h"
#include "devconfig/window/CDeviceConfigPanel.h"
#include "setvane_records.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/CMessageBox.h"
#include "ui/WhenShown.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>

using namespace std::chrono_literals;

namespace {

// A file of the device's own format: magic, board, payload length, payload,
// SHA-256 of all that.
QByteArray packed(const char *magic, const QByteArray &board, const QByteArray &payload)
{
    // The magic must be at most 8 characters for the offsets below to hold. "TSLIMG1" has 7, so it
    // gains one NUL.
    QByteArray file(magic);
    file.append(QByteArray(8 - file.size(), '\0'));
    // The board field is 32 bytes wide. A name is cut at 31 characters, so at least one NUL ends
    // it; the 13 characters of "SIM-NVR-BOARD" are followed by 19.
    file += board.left(31) + QByteArray(32 - qMin(31, int(board.size())), '\0');
    // The payload's length sits at offset 40 in little-endian order whatever the host's own order
    // is, and the payload itself starts at 44.
    char length[4];
    qToLittleEndian<quint32>(quint32(payload.size()), length);
    file.append(length, 4);
    file += payload;
    // The digest adds 32 bytes, so a file is 76 bytes longer than its payload. With the payload
    // "V2.5.0" the digest starts at 44 + 6 = 50 and the file has 82 bytes.
    return file + QCryptographicHash::hash(file, QCryptographicHash::Sha256);
}

// A test calls start() once, then open() for each page it wants, and sets pickedFile or
// pickedFolder before the click that would raise a file dialog.
class MaintenanceDevsimTest : public ConfigDevsimTest
{
protected:
    // The assertions in here leave this helper and not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void start(const QJsonObject &abilities = {}, const QString &role = QString(), bool maintenance = true)
    {
        // The slash in the device's name is deliberate input: the exported file's name must carry
        // it as an underscore, "Hall_1".
        QJsonObject extra { { "name", "Hall/1" }, { "model", "SIM-NVR" }, { "maintenance", maintenance },
            { "upgrade", QJsonObject { { "applyMs", 100 }, { "rebootAfterMs", 0 } } } };
        // An empty role or ability set is left out of the description altogether, so the recorder
        // gets no such key rather than an empty value.
        if (!role.isEmpty())
            extra.insert("role", role);
        if (!abilities.isEmpty())
            extra.insert("abilities", abilities);
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(startDevices(QJsonArray { recorder(extra) }));
        // The lambdas read the two members when the dialog would open, not now, so a test can
        // change its choice between clicks.
        COtherToolFunctionConfig::setFileDialogs(
            [this](QWidget *, const QString &, const QString &) { return pickedFile; },
            [this](QWidget *, const QString &) { return pickedFolder; });
    }
    void TearDown() override
    {
        // The hooks are static and capture this fixture, so they must be emptied before it is
        // destroyed; otherwise the next page to ask for a file would call into a dead object.
        COtherToolFunctionConfig::setFileDialogs({}, {});
        ConfigDevsimTest::TearDown();
    }
    // The whole device bound, then a page opened and its record read.
    template <typename Page> Page *open(int function)
    {
        // The spy is made before the binding, since it counts only the signals emitted after its
        // creation and the abilities may be answered at any moment from then on.
        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(id, -1);
        window->panel()->onBindDeviceChannel(id, -1);
        EXPECT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
        // Going back to the main panel first lets a test call open() a second time and have the
        // page entered anew, as the upgrade test does after a refused image.
        window->onReturnMainPanel();
        window->onFunctionSelected(function);
        auto *page = qobject_cast<Page *>(window->pageOf(function));
        // A function that returns a value cannot use the ASSERT macros, so a wrong page is noted
        // here and returned as null; every caller asserts on the pointer before using it.
        EXPECT_NE(page, nullptr);
        if (page)
            EXPECT_TRUE(PumpEvents([&] { return !page->isWaiting(); }, 15s)) << "no record";
        return page;
    }
    bool toastSays(const QString &text)
    {
        // Polls while events are delivered, and a notice left from an earlier step would match at
        // once. That is why the tests clear the box before they wait for a text that could already
        // be there.
        return PumpEvents([&] { return FancyMessageBox::instance()->text().contains(text); }, 20s);
    }
    QString writeFile(const QString &name, const QByteArray &data)
    {
        // Opening for writing truncates a file of the same name. The file is flushed and closed
        // when the local goes out of scope, before the caller can hand the returned full path to
        // the page.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    }
    // Answers the restart question with "No" and tells whether it came.
    QPointer<QTimer> declineRestart(bool *asked)
    {
        // The watch has to be armed before the click that leads to the question, and the flag
        // behind the pointer must outlive it. Callers therefore delete the watch before their
        // local flag is gone; the QPointer is null if the timer went away by itself, which makes
        // that delete harmless.
        return WhenShown<CMessageBox>([asked](CMessageBox *box) {
            *asked = true;
            box->buttons().at(1)->click();
        });
    }

    QTemporaryDir dir;
    QString pickedFile;
    QString pickedFolder;
};

TEST_F(MaintenanceDevsimTest, AnImageOfTheDevicesFormatUpgradesItAndATamperedOneFails)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto *page = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(page, nullptr);
    // The device offers the next version online.
    EXPECT_FALSE(page->onlineUpgradeButton()->isHidden());
    EXPECT_TRUE(page->onlineVersionLabel()->text().startsWith(QStringLiteral("V1.0.0.0")))
        << page->onlineVersionLabel()->text().toStdString();

    QByteArray image = packed("TSLIMG1", "SIM-NVR-BOARD", QByteArray("V2.5.0"));
    // Offset 50 is the first byte of the digest (44 of header and 6 of payload), so the version
    // text stays intact and just the check over it no longer matches.
    image[50] = char(image[50] ^ 0x20);
    pickedFile = writeFile(QStringLiteral("tampered.bin"), image);
    page->browseButton()->click();
    page->localUpgradeButton()->click();
    ASSERT_TRUE(toastSays(QStringLiteral("Upgrade Failed")));
    // The simulator has logged the request, so the refusal came after the image was handed to the
    // device and not from a check in the page.
    EXPECT_EQ(sim.Received(0, "upgrade").size(), 1);

    // The failure notice is removed and the page opened again, so that the second attempt starts
    // from a fresh record.
    FancyMessageBox::instance()->clear();
    page = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(page, nullptr);
    pickedFile = writeFile(QStringLiteral("good.bin"), packed("TSLIMG1", "SIM-NVR-BOARD", QByteArray("V2.5.0")));
    page->browseButton()->click();
    page->localUpgradeButton()->click();
    ASSERT_TRUE(toastSays(QStringLiteral("Upgrade Success")));
    const QJsonArray upgrades = sim.Received(0, "upgrade");
    // The log is cumulative: entry 0 is the tampered image, entry 1 the good one. The version it
    // reports is the payload of the packed file.
    ASSERT_EQ(upgrades.size(), 2);
    EXPECT_EQ(upgrades.at(1).toObject().value("version").toString(), "V2.5.0");
    EXPECT_EQ(upgrades.at(1).toObject().value("result").toInt(), 1);
}

TEST_F(MaintenanceDevsimTest, AnExportedFileImportsAgainAndACorruptedOneFails)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto *page = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(page, nullptr);
    pickedFolder = dir.path();
    page->exportButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Export Config Success!")));
    const QStringList files = QDir(dir.path()).entryList({ QStringLiteral("Cfg_*.cfg") }, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.at(0).startsWith(QStringLiteral("Cfg_Hall_1_"))) << files.at(0).toStdString();

    bool asked = false;
    // Armed before the import, as the question can come while the success notice is still being
    // waited for.
    QPointer<QTimer> watch = declineRestart(&asked);
    FancyMessageBox::instance()->clear();
    pickedFile = dir.filePath(files.at(0));
    page->importButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Import Config Success!")));
    // The question may follow the notice, so it gets a wait of its own.
    EXPECT_TRUE(PumpEvents([&] { return asked; }, 10s));
    delete watch;

    QFile file(pickedFile);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // In the layout built by packed(), offset 45 lies behind the 44 header bytes. One flipped bit
    // there is enough for the digest to disagree, while magic, board and length still read
    // correctly.
    bytes[45] = char(bytes[45] ^ 1);
    // The bytes were read to the end, so the position must go back to the start; the same number
    // of bytes then overwrites the file in place. Closing flushes them before the page reads the
    // file.
    file.seek(0);
    file.write(bytes);
    file.close();
    FancyMessageBox::instance()->clear();
    page->importButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Import Config Failed!")));
}

// A recorder without maintenance of its own (the default devices and those
// of the example file) exports a real file under its name, and takes it back.
TEST_F(MaintenanceDevsimTest, AnyRecorderExportsAFileOfItsOwnAndTakesItBack)
{
    ASSERT_NO_FATAL_FAILURE(start({}, QString(), false));
    auto *page = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(page, nullptr);
    pickedFolder = dir.path();
    page->exportButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Export Config Success!")));
    const QStringList files = QDir(dir.path()).entryList({ QStringLiteral("Cfg_*.cfg") }, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.at(0).startsWith(QStringLiteral("Cfg_Hall_1_"))) << files.at(0).toStdString();
    QFile exported(dir.filePath(files.at(0)));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    EXPECT_TRUE(bytes.startsWith("TSLCFG1")) << bytes.left(16).toHex().toStdString();
    exported.close();

    FancyMessageBox::instance()->clear();
    pickedFile = exported.fileName();
    page->importButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Import Config Success!")));
    // With the first export removed, the count of one below can be met by the second export alone,
    // even if both got the same name.
    ASSERT_TRUE(QFile::remove(pickedFile));
    // Exported again, the file it was given comes back under its name.
    FancyMessageBox::instance()->clear();
    page->exportButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Export Config Success!")));
    const QStringList again = QDir(dir.path()).entryList({ QStringLiteral("Cfg_*.cfg") }, QDir::Files);
    ASSERT_EQ(again.size(), 1);
    EXPECT_TRUE(again.at(0).startsWith(QStringLiteral("Cfg_Hall_1_"))) << again.at(0).toStdString();
    QFile back(dir.filePath(again.at(0)));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // Byte for byte the same file: neither the import nor the second export may add, drop or
    // rewrite anything.
    EXPECT_EQ(back.readAll(), bytes);
}

TEST_F(MaintenanceDevsimTest, AFileNearTheBlocksRoomImportsWhole)
{
    ASSERT_NO_FATAL_FAILURE(start());
    auto *page = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(page, nullptr);
    // One stored record of 60,000 bytes: the file fills most of the block's
    // 65,536 bytes, far past half of it.
    QByteArray record(60000, '\0');
    // The pattern runs through all 256 byte values, zero included (i = 0 gives 0), so a copy that
    // stops at a NUL or loses a piece cannot compare equal.
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(i * 7);
    // A stored record starts with 12 bytes: its number, its channel (-1 here) and its length, 4
    // bytes each in little-endian order. The file is then 76 + 12 + 60,000 = 60,088 bytes, 5,448
    // below the block's room.
    QByteArray payload(12, '\0');
    qToLittleEndian<qint32>(4242, payload.data());
    qToLittleEndian<qint32>(-1, payload.data() + 4);
    qToLittleEndian<quint32>(quint32(record.size()), payload.data() + 8);
    payload += record;
    pickedFile = writeFile(QStringLiteral("big.cfg"), packed("TSLCFG1", "SIM-NVR-BOARD", payload));
    bool asked = false;
    // The restart question is answered here so that it cannot stay open over the test; whether it
    // came is not checked.
    QPointer<QTimer> watch = declineRestart(&asked);
    page->importButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Import Config Success!")));
    delete watch;
    EXPECT_EQ(stored(4242, -1), record);
}

TEST_F(MaintenanceDevsimTest, ByPathTheDeviceWritesAndReadsTheFileItself)
{
    ASSERT_NO_FATAL_FAILURE(
        start(QJsonObject { { "OtherFunction", QJsonObject { { "SupportMultiTransData", true } } } }));
    auto *page = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(page, nullptr);
    pickedFolder = dir.path();
    page->exportButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Export Config Success!")));
    QStringList files;
    // The device writes the file on its own, so the notice is no proof that the file can be listed
    // yet. The lambda leaves its last listing in files, which is why nothing is read again
    // afterwards.
    ASSERT_TRUE(PumpEvents(
        [&] {
            files = QDir(dir.path()).entryList({ QStringLiteral("Cfg_*.cfg") }, QDir::Files);
            return !files.isEmpty();
        },
        10s));
    QFile exported(dir.filePath(files.at(0)));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(exported.readAll().startsWith("TSLCFG1"));
    exported.close();

    bool asked = false;
    QPointer<QTimer> watch = declineRestart(&asked);
    FancyMessageBox::instance()->clear();
    pickedFile = exported.fileName();
    page->importButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Import Config Success!")));
    EXPECT_TRUE(PumpEvents([&] { return asked; }, 10s));
    delete watch;

    FancyMessageBox::instance()->clear();
    // The text begins with the magic's letters but has 21 bytes, less than the 76 that header and
    // digest need by themselves.
    pickedFile = writeFile(QStringLiteral("broken.cfg"), QByteArray("TSLCFG1 but not whole"));
    page->importButton()->click();
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Import Config Failed!")));
}

TEST_F(MaintenanceDevsimTest, OnlyTheDecoderOffersChannelLogsAndTheLibraryRefusesThem)
{
    ASSERT_NO_FATAL_FAILURE(start({}, QStringLiteral("decoder")));
    auto *page = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->ipcLogGroup()->isHidden());
    ASSERT_TRUE(page->channelFrame()->button(0)->isEnabled());
    // A channel has to be ticked first, as the export asks for the logs of the ticked channels.
    page->channelFrame()->button(0)->click();
    pickedFolder = dir.path();
    FancyMessageBox::instance()->clear();
    page->exportLogButton()->click();
    // The library answers every channel log request with its own refusal.
    ASSERT_TRUE(toastSays(COtherToolFunctionConfig::tr("Export IPC Log Failed!")));
    // A refusal must settle the request just as a success does, or the page would go on waiting;
    // and it must leave no log file behind.
    EXPECT_EQ(page->pendingLogs(), 0);
    EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("Log_*") }, QDir::Files).isEmpty());
}

TEST_F(MaintenanceDevsimTest, TheRestoreBytesReachTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // A recorder without the decoder's role offers no channel logs.
    auto *more = open<COtherToolFunctionConfig>(38);
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->ipcLogGroup()->isHidden());
    // The second open() returns to the main panel and shows another page in the same window, with
    // the same device bound again.
    auto *page = open<CResumeDefaultConfig>(37);
    ASSERT_NE(page, nullptr);
    // The device offers all three optional groups.
    EXPECT_FALSE(page->categoryBox(9)->isHidden());
    page->categoryBox(0)->click(); // general
    page->categoryBox(2)->click(); // record
    page->categoryBox(4)->click(); // network: the device keeps its address
    // The log is emptied after the boxes are ticked, so a configuration set seen below can come
    // only from what happens after this point, the OK click.
    sim.ClearReceived(0);
    page->okButton()->click();
    QJsonArray sets;
    ASSERT_TRUE(PumpEvents(
        [&] {
            sets = sim.Received(0, "setConfig");
            return !sets.isEmpty();
        },
        15s));
    const QJsonObject set = sets.at(0).toObject();
    EXPECT_EQ(set.value("command").toInt(), SETVANE_CMD_RESUME_DEFAULT);
    // The whole block of 14 bytes is compared, so a flag in a wrong position fails as surely as a
    // missing one.
    EXPECT_EQ(set.value("hex").toString(), "0101010100010001000000000000");
    ASSERT_TRUE(toastSays(CGlobalLogic::errorText(1)));
    // The device must still be reachable after the restore, which it would not be at this login
    // had its address been reset.
    EXPECT_TRUE(online(id));
}

} // namespace
