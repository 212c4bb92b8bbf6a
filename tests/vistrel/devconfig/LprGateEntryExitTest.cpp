// The automatic gate page (function code 6) and the entry and exit page
// (function code 10) against the recording stand-in: what a read shows, what
// "Apply" hands the library, and that a failed answer changes nothing.
#include "LprPageTestSupport.h"
#include "devconfig/plate/CLPRAutoConrolGateWidget.h"
#include "devconfig/plate/CLPREntryExitSetWidget.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cstring>

namespace {

using LprGateTest = LprPageTest;
using LprEntryExitTest = LprPageTest;

TEST_F(LprGateTest, BothBoxesApplyAsOneOneWithCodeSix)
{
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_AUTO_GATE, {}, 1);
    CLPRAutoConrolGateWidget page;
    page.setDeviceChannel(7, 2);
    page.entryBox()->setChecked(true);
    page.exitBox()->setChecked(true);
    page.onBtnApply();
    settle();
    const ExportCall write = only("Tesra_Client_SetDeviceConfigByFunction");
    ASSERT_GE(write.args.size(), 3u);
    EXPECT_EQ(write.args[0], 7);
    EXPECT_EQ(write.args[1], 2);
    EXPECT_EQ(write.args[2], TESRA_FUNC_AUTO_GATE);
    EXPECT_EQ(page.record().EntryEnable, 1);
    EXPECT_EQ(page.record().ExitEnable, 1);
    EXPECT_EQ(toast(), QStringLiteral("Set Auto Control Gate Config Success"));

    page.exitBox()->setChecked(false);
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_AUTO_GATE, {}, 0);
    page.onBtnApply();
    settle();
    EXPECT_EQ(page.record().ExitEnable, 0);
    EXPECT_EQ(toast(), QStringLiteral("Set Auto Control Gate Config Failed"));
    EXPECT_TRUE(page.entryBox()->isChecked()); // the operator's choice stays
}

TEST_F(LprGateTest, AReadOfTwoZeroChecksEntryOnlyAndAFailedReadChangesNothing)
{
    const Tesra_LPRGateRecord device { 2, 0 };
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_AUTO_GATE, bytesOf(device));
    CLPRAutoConrolGateWidget page;
    page.setDeviceChannel(3, 0);
    page.exitBox()->setChecked(true);
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Auto Control Gate Config Success"));
    EXPECT_TRUE(page.entryBox()->isChecked());
    EXPECT_FALSE(page.exitBox()->isChecked());
    const ExportCall read = only("Tesra_Client_GetDeviceConfigByFunction");
    EXPECT_EQ(read.args.at(2), TESRA_FUNC_AUTO_GATE);
    // The library fills a copy, never the page's own record.
    EXPECT_NE(read.args.at(3), static_cast<long long>(reinterpret_cast<intptr_t>(&page.record())));

    // Every show reads again; a failed answer leaves the boxes.
    const Tesra_LPRGateRecord other { 0, 1 };
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_AUTO_GATE, bytesOf(other), 0);
    page.hide();
    page.show();
    settle();
    EXPECT_EQ(CExportRecorder::CountOf("Tesra_Client_GetDeviceConfigByFunction"), 2u);
    EXPECT_EQ(toast(), QStringLiteral("Get Auto Control Gate Config Failed"));
    EXPECT_TRUE(page.entryBox()->isChecked());
    EXPECT_FALSE(page.exitBox()->isChecked());
}

TEST_F(LprEntryExitTest, ExitWithANameSendsModeOneTheNameAndANul)
{
    CExportRecorder::Serve("Tesra_Client_SetDeviceConfigByFunction", TESRA_FUNC_ENTRY_EXIT, {}, 1);
    CLPREntryExitSetWidget page;
    page.setDeviceChannel(5, 1);
    EXPECT_EQ(page.modeCombo()->currentText(), QStringLiteral("Entry"));
    page.modeCombo()->setCurrentIndex(1);
    page.nameEdit()->setText(QStringLiteral("Gate12"));
    page.onBtnApply();
    settle();
    const ExportCall write = only("Tesra_Client_SetDeviceConfigByFunction");
    EXPECT_EQ(write.args.at(2), TESRA_FUNC_ENTRY_EXIT);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&page.record());
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(std::memcmp(bytes + 1, "Gate12\0", 7), 0);
    EXPECT_EQ(toast(), QStringLiteral("Set Entry Exit Set Config Success"));

    // An empty name: a NUL first, and nothing of the old name behind it.
    page.nameEdit()->clear();
    page.onBtnApply();
    for (size_t i = 0; i < sizeof page.record().CameraName; ++i)
        EXPECT_EQ(page.record().CameraName[i], 0) << i;
}

TEST_F(LprEntryExitTest, ALongerNameIsCutAtACharacterBoundary)
{
    CLPREntryExitSetWidget page;
    struct Case
    {
        QString name;
        QByteArray sent;
    } cases[] = {
        { QString(23, QLatin1Char('a')), QByteArray(23, 'a') },
        { QString(30, QLatin1Char('b')), QByteArray(23, 'b') },
        // 22 ASCII bytes and a 2-byte letter would need 24: the letter goes whole.
        { QString(22, QLatin1Char('c')) + QChar(0x00E9), QByteArray(22, 'c') },
        // Seven 3-byte letters are 21 bytes; the eighth does not fit.
        { QString(8, QChar(0x4E2D)), QString(7, QChar(0x4E2D)).toUtf8() },
    };
    for (const Case &c : cases) {
        page.nameEdit()->setText(c.name);
        page.onBtnApply();
        const QByteArray field(page.record().CameraName, sizeof page.record().CameraName);
        EXPECT_EQ(field.left(field.indexOf('\0')), c.sent) << c.name.toStdString();
        EXPECT_EQ(field.at(23), '\0');
    }
}

TEST_F(LprEntryExitTest, AReadSelectsTheModeAndShowsTheNameAndAFailedOneKeepsTheFields)
{
    Tesra_LPREntryExitRecord device {};
    device.CameraMode = 1;
    std::memcpy(device.CameraName, "North Gate", 10);
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_ENTRY_EXIT, bytesOf(device));
    CLPREntryExitSetWidget page;
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Entry Exit Set Config Success"));
    EXPECT_EQ(page.modeCombo()->currentText(), QStringLiteral("Exit"));
    EXPECT_EQ(page.nameEdit()->text(), QStringLiteral("North Gate"));

    // A name filling all 24 bytes without a NUL is read up to the field's end;
    // a mode the list does not have selects nothing.
    Tesra_LPREntryExitRecord full {};
    full.CameraMode = 5;
    std::memset(full.CameraName, 'z', sizeof full.CameraName);
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_ENTRY_EXIT, bytesOf(full));
    page.hide();
    page.show();
    settle();
    EXPECT_EQ(page.modeCombo()->currentIndex(), -1);
    EXPECT_EQ(page.nameEdit()->text(), QString(24, QLatin1Char('z')));

    page.modeCombo()->setCurrentIndex(0);
    page.nameEdit()->setText(QStringLiteral("Mine"));
    CExportRecorder::Serve("Tesra_Client_GetDeviceConfigByFunction", TESRA_FUNC_ENTRY_EXIT, bytesOf(device), 0);
    page.hide();
    page.show();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Get Entry Exit Set Config Failed"));
    EXPECT_EQ(page.modeCombo()->currentIndex(), 0);
    EXPECT_EQ(page.nameEdit()->text(), QStringLiteral("Mine"));
}

} // namespace
