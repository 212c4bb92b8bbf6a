// The multi-lens join dialog: the join numbers from a raw overlap and the
// operator's limits, the text it writes, the limits it keeps per user, and
// which answers it takes. Against the real library, without a device.
#include "CTestHost.h"
#include "core/FacadeTestSupport.h"
#include "core/NamedJsonRequest.h"
#include "core/UserFolder.h"
#include "liveview/dialogs/CMultiLensJoinDlg.h"
#include "ui/FancyMessageBox.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>

namespace {

class MultiLensJoinDlgTest : public FacadeTest
{
protected:
    QString userConfig() const { return userFolderPath(QStringLiteral("admin")) + QStringLiteral("/config.ini"); }
};

TEST_F(MultiLensJoinDlgTest, JoinNumbersComeFromTheOverlapAndTheLimits)
{
    struct Case
    {
        int raw, merge, max;
        int alpha, mixSize;
    } cases[] = {
        { 150, 32, 240, 32, 112 },
        { 400, 32, 240, 32, 208 },
        { 10, 32, 240, 32, 0 },
        { 152, 32, 240, 32, 128 }, // 9.5 rounds up to 10 x 16
        { -40, 32, 240, 32, 0 },
        { 150, 64, 32, 64, 0 }, // a maximum below the merge value: the merge value wins
        { 150, 0, 0, 0, 0 },
        { 150, 40, 240, 40, 104 },
    };
    for (const Case &c : cases) {
        const int width = CMultiLensJoinDlg::joinWidth(c.raw, c.merge, c.max);
        EXPECT_EQ(c.merge, c.alpha);
        EXPECT_EQ(width - c.merge, c.mixSize) << c.raw << " " << c.merge << " " << c.max;
    }
    EXPECT_EQ(CMultiLensJoinDlg::joinText(32, 112), QByteArray("[{\"Alpha\":32,\"MixSize\":112}]\n"));
    EXPECT_EQ(CMultiLensJoinDlg::joinText(0, 0), QByteArray("[{\"Alpha\":0,\"MixSize\":0}]\n"));
}

TEST_F(MultiLensJoinDlgTest, LimitsAreTheUsersOwnAndMergeStoresWhatWasTyped)
{
    logInAdmin();
    CMultiLensJoinDlg dialog;
    EXPECT_EQ(dialog.device(), -1);
    EXPECT_EQ(dialog.channel(), -1);
    dialog.setDeviceInfo(12345, 2);
    EXPECT_EQ(dialog.deviceLabel()->text(), QStringLiteral("  Ch3"));
    EXPECT_EQ(dialog.maxValueEdit()->text(), QStringLiteral("240"));
    EXPECT_EQ(dialog.mergeValueEdit()->text(), QStringLiteral("32"));

    // A picture of an earlier merge goes before the new capture.
    const QString picture = facade->getCapturePath() + QStringLiteral("/MultiLenPicture.bmp");
    ASSERT_TRUE(QDir().mkpath(facade->getCapturePath()));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    dialog.mergeValueEdit()->setText(QStringLiteral("abc"));
    dialog.maxValueEdit()->setText(QString());
    dialog.onMerge();
    EXPECT_EQ(dialog.mergeValue(), 0);
    EXPECT_EQ(dialog.maxValue(), 0);
    EXPECT_EQ(dialog.picturePath(), picture);
    EXPECT_FALSE(QFile::exists(picture));
    {
        QSettings settings(userConfig(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("MultiLens/MergeValue")).toInt(), 0);
        EXPECT_EQ(settings.value(QStringLiteral("MultiLens/MaxValue")).toInt(), 0);
        settings.setValue(QStringLiteral("MultiLens/MergeValue"), 48);
        settings.setValue(QStringLiteral("MultiLens/MaxValue"), 176);
    }
    dialog.setDeviceInfo(12345, 0);
    EXPECT_EQ(dialog.mergeValueEdit()->text(), QStringLiteral("48"));
    EXPECT_EQ(dialog.maxValueEdit()->text(), QStringLiteral("176"));
}

TEST_F(MultiLensJoinDlgTest, AnswersToOtherRequestsAreLeftAlone)
{
    logInAdmin();
    CMultiLensJoinDlg dialog;
    dialog.show();
    showFancyMessage(QStringLiteral("before"));
    // Another page's request, and a record of our name that we never sent:
    // neither is ours to report or free.
    NamedJsonRequest *other = NamedJsonRequest::create("OPSensorGet", "{}", 1040);
    NamedJsonRequest *stranger = NamedJsonRequest::create(CMultiLensJoinDlg::kConfigName, "[]", 1040);
    for (NamedJsonRequest *request : { other, stranger })
        dialog.onDeviceJsonConfigSaved(1, 0, 362, reinterpret_cast<const char *>(request), int(sizeof *request), 1);
    dialog.onDeviceJsonConfigSaved(1, 0, 362, nullptr, 0, 1);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("before"));
    EXPECT_STREQ(stranger->Name, CMultiLensJoinDlg::kConfigName);
    NamedJsonRequest::destroy(other);
    NamedJsonRequest::destroy(stranger);

    // A capture that produced no file, and one that did not match.
    dialog.onCapturePictrue(1, 0, -1, QString());
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Failed to capture"));
    dialog.onCapturePictrue(1, 0, 0, QStringLiteral("/nonexistent/MultiLenPicture.bmp"));
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("Match fail"));
    EXPECT_EQ(dialog.pendingWrites(), 0);

    // Hidden, the dialog ignores captures.
    dialog.hide();
    showFancyMessage(QStringLiteral("hidden"));
    dialog.onCapturePictrue(1, 0, -1, QString());
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("hidden"));
}

TEST(NamedJsonRequestTest, RecordHoldsTheTextTheBuffersAndTheName)
{
    const std::string longText(300, 'x');
    NamedJsonRequest *request = NamedJsonRequest::create(std::string(80, 'n').c_str(), longText.c_str(), 1040);
    EXPECT_EQ(request->RequestLength, 256);
    EXPECT_EQ(request->AnswerSize, 65536);
    EXPECT_EQ(request->CommandId, 1040);
    EXPECT_EQ(std::strlen(request->Request), 255u);
    EXPECT_EQ(std::strlen(request->Name), 63u);
    EXPECT_EQ(request->Answer[65535], 0);
    // The library reads the sizes right after the two pointers.
    EXPECT_EQ(reinterpret_cast<const char *>(&request->RequestLength) - reinterpret_cast<const char *>(request),
        2 * int(sizeof(void *)));
    EXPECT_FALSE(NamedJsonRequest::hasName(request, "nnn"));
    NamedJsonRequest::destroy(request);
}

} // namespace
