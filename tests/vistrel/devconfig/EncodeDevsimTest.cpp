// The media encode page against the real library and the simulator's encode
// profile: a read fills both bit-rate boxes, a larger main resolution asks
// once for its rates and the answer cuts the frame rates to what the
// device's capacity leaves, and a save changes only what was edited.
#include "CDevsimFixture.h"
#include "SetvaneEncodeProfile.h"
#include "app/CFuncWidgetManager.h"
#include "core/FacadeTestSupport.h"
#include "devconfig/frame/CDeviceConfigWidget.h"
#include "devconfig/frame/CEncodeConfig.h"
#include "devconfig/frame/CEncodeMediaConfig.h"
#include "ui/FancyMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <chrono>
#include <cstring>

using namespace std::chrono_literals;
using Profile = setvane::EncodeProfile;

namespace {

const char kPassword[] = "encode-pw";
// The device command the encode settings travel as.
constexpr int kEncodeCommand = 1008;
constexpr int kChannel = 0;

class EncodeDevsimTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        const QJsonArray users { QJsonObject { { "name", "admin" }, { "password", kPassword } } };
        const QJsonObject recorder { { "name", "Rec" }, { "deviceType", 0 }, { "analogChannels", 4 },
            { "users", users }, { "channelDefaults", QJsonObject { { "audio", false } } } };
        std::string error;
        ASSERT_TRUE(sim.Start(QJsonObject { { "devices", QJsonArray { recorder } } }, &error)) << error;
        FacadeTest::SetUp();
        FancyMessageBox::destroyInstance();
        models = CModelManager::Instance();
        logInAdmin();
        facade->loadLocalDeviceList();
        const CDevsimFixture::Device &d = sim.Devices().at(0);
        id = facade->addDevice(0, 0, QString::fromStdString(d.address), d.port, QString(), QStringLiteral("admin"),
            QString::fromLatin1(kPassword), QStringLiteral("Rec"), 0, 0, 0, 2);
        ASSERT_GT(id, 0);
        ASSERT_TRUE(PumpEvents([&] { return online(); }, 30s)) << "not online";
        window = qobject_cast<CDeviceConfigWidget *>(CFuncWidgetManager::Instance()->getPage(13));
        ASSERT_NE(window, nullptr);
        window->resize(1200, 800);
        window->show();
        QApplication::processEvents();

        QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
        window->onBindDeviceChannel(id, kChannel);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 0); }, 15s)) << "no abilities";
        container = qobject_cast<CEncodeConfig *>(window->pageOf(18));
        ASSERT_NE(container, nullptr);
        page = container->mediaPage();
        window->onFunctionSelected(18);
        ASSERT_TRUE(PumpEvents([&] { return answered(updates, 41) && page->isEnabled(); }, 30s))
            << "the encode record did not arrive: " << [&] {
                   std::string seen;
                   for (const QList<QVariant> &u : updates)
                       seen += std::to_string(u.at(0).toInt()) + "/" + std::to_string(u.at(4).toInt()) + " ";
                   return seen + (page->isEnabled() ? "enabled" : "disabled");
               }();
        received = QByteArray(page->configBuffer(), CEncodeMediaConfig::kLength);
    }

    void TearDown() override
    {
        CFuncWidgetManager::UnInstance();
        FancyMessageBox::destroyInstance();
        TearDownWithModels();
        sim.Stop();
    }

    bool online()
    {
        Tesra_DeviceInfo info;
        Tesra_InitDeviceInfo(&info);
        return facade->getDeviceInfo(id, &info) > 0 && info.Status >= 1;
    }
    static bool answered(const QSignalSpy &updates, int cmd)
    {
        for (const QList<QVariant> &u : updates) {
            if (u.at(0).toInt() == cmd)
                return true;
        }
        return false;
    }
    QComboBox *box(const char *name) const
    {
        auto *found = page->findChild<QComboBox *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // What the device keeps; empty until a save stored it.
    QByteArray stored()
    {
        for (int channel : { kChannel, -1 }) {
            const QJsonObject answer = sim.Control(QJsonObject {
                { "cmd", "binary" }, { "device", 0 }, { "command", kEncodeCommand }, { "channel", channel } });
            const QByteArray record = QByteArray::fromHex(answer.value("hex").toString().toLatin1());
            if (!record.isEmpty())
                return record;
        }
        return {};
    }
    static int32_t int32At(const QByteArray &record, int offset)
    {
        int32_t value = 0;
        std::memcpy(&value, record.constData() + offset, 4);
        return value;
    }

    CDevsimFixture sim;
    CModelManager *models = nullptr;
    long id = 0;
    CDeviceConfigWidget *window = nullptr;
    CEncodeConfig *container = nullptr;
    CEncodeMediaConfig *page = nullptr;
    QByteArray received;
};

} // namespace

TEST_F(EncodeDevsimTest, ALargerResolutionIsHeldToTheCapacityLeftAndTheSaveChangesOnlyWhatWasEdited)
{
    // The read brought the device's rates for both streams.
    ASSERT_TRUE(PumpEvents([&] { return box("comboBoxBitRateMain")->count() > 0
                                     && box("comboBoxBitRateExtra")->count() > 0; },
        15s));
    EXPECT_EQ(box("comboBoxResolutionMain")->currentText(), "1080P");
    EXPECT_EQ(box("comboBoxFPSMain")->count(), 25);

    // 4M on channel 1: the other three channels use three quarters of the
    // capacity, which leaves 1080P + D1 at 25 fps, or 4M at 16 fps.
    QSignalSpy requests(page, &CEncodeMediaConfig::getCodeStearmValue);
    QComboBox *resolution = box("comboBoxResolutionMain");
    resolution->setCurrentIndex(resolution->findText("4M"));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.at(0).at(2).toInt(), 0);
    const int leftFps = (Profile::kPixels1080P + Profile::kPixelsD1) * 25 / (2560 * 1440);
    ASSERT_EQ(leftFps, 16);
    ASSERT_TRUE(PumpEvents([&] { return box("comboBoxFPSMain")->count() == leftFps; }, 15s))
        << box("comboBoxFPSMain")->count() << " frame rates";
    EXPECT_EQ(box("comboBoxFPSMain")->currentText(), "16");
    // The answers to the re-balance's own requests come in; then it is saved.
    PumpEvents([] { return false; }, 500ms);
    ASSERT_EQ(page->findChild<QComboBox *>("comboBoxFPSMain")->count(), leftFps);

    FancyMessageBox::instance()->clear();
    container->onApply();
    ASSERT_TRUE(PumpEvents([&] { return !FancyMessageBox::instance()->text().isEmpty(); }, 15s)) << "no save result";
    EXPECT_TRUE(FancyMessageBox::instance()->text().contains(CConfigPageBase::tr("Success"), Qt::CaseInsensitive))
        << FancyMessageBox::instance()->text().toStdString();
    const QByteArray kept = stored();
    ASSERT_EQ(kept.size(), CEncodeMediaConfig::kLength);
    const int block = Profile::LocalBlock(kChannel);
    EXPECT_EQ(int32At(kept, block + 4), 20); // 4M
    EXPECT_EQ(int32At(kept, block + 16), leftFps);
    // Outside channel 1's block only the compression flags and the extra
    // resolutions the re-balance offers may differ.
    for (int offset = 0; offset < CEncodeMediaConfig::kLength; ++offset) {
        if (received[offset] == kept[offset])
            continue;
        const bool inBlock = offset >= block && offset < block + 396;
        const bool flags = offset == 10 || offset == 11;
        const bool extraOffer = offset >= Profile::kExtraResolutionOffer && offset < Profile::kExtraResolutionOffer + 128;
        EXPECT_TRUE(inBlock || flags || extraOffer) << offset;
    }
}
