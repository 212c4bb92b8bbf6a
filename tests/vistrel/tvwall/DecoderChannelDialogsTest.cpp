// The decoder's channel dialogs: forms that send nothing, with the input
// limits of their fields and a swallowed drop.
#include "TvWallTestSupport.h"

#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CRemoteChannelCfgPanel.h"
#include "ui/CDialogTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>

#include <memory>

namespace {

using DecoderChannelDialogsTest = TvWallTest;

// Runs the field's validator directly, without typing. The text is taken by value because
// QValidator::validate works on non-const references to the text and the cursor position. The
// field must have a validator, as the pointer is used unchecked.
QValidator::State check(QLineEdit *edit, QString text)
{
    int at = 0;
    return edit->validator()->validate(text, at);
}

TEST_F(DecoderChannelDialogsTest, DigitalChannelDialogIsAFormThatSendsNothing)
{
    CDigiChannelCfgPanel dialog;
    dialog.setDecoderDevice(5);
    dialog.show();
    QSpinBox *stay = dialog.stayTimeBox();
    EXPECT_EQ(stay->minimum(), 10);
    EXPECT_EQ(stay->maximum(), 600);
    EXPECT_EQ(stay->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // With the range 10 to 600, "5" lies below the minimum and ends as 10. In "601" the last key
    // would pass the maximum, so it is refused and 60 stays. In "1x2" the letter is refused and 12
    // stays.
    struct Case
    {
        const char *typed;
        int value;
    } cases[] = { { "5", 10 }, { "45", 45 }, { "600", 600 }, { "601", 60 }, { "1x2", 12 } };
    for (const Case &c : cases) {
        // With the old text selected, the first key replaces the value left by the previous case.
        stay->selectAll();
        QTest::keyClicks(stay, QString::fromLatin1(c.typed));
        // Commits the typed text, as Enter would; "5" alone is still an unfinished entry.
        stay->interpretText();
        EXPECT_EQ(stay->value(), c.value) << c.typed;
    }
    // The dialog is on screen here, so false means the box itself or a container of it is hidden.
    EXPECT_FALSE(dialog.timeSynBox()->isVisible());
    EXPECT_EQ(dialog.linkModeBox()->count(), 2);
    EXPECT_EQ(dialog.linkModeBox()->itemText(1), QStringLiteral("Multiple"));
    EXPECT_EQ(dialog.channelList()->headerItem()->text(2), QStringLiteral("RemoteChannel"));

    // Every control but Close leaves the dialog and the device alone.
    CExportRecorder::ClearCalls();
    for (const char *name : { "m_btnDelete", "m_btnInsert", "m_btnUpdate", "m_btnSave" })
        dialog.button(QLatin1String(name))->click();
    dialog.enableBox()->click();
    dialog.linkModeBox()->setCurrentIndex(1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.channelList()->topLevelItemCount(), 0);
    EXPECT_TRUE(CExportRecorder::Calls().empty());

    // A channel dragged from a device list onto the list is swallowed.
    std::unique_ptr<QMimeData> data(itemDrag({ { { 35, 1 }, { 36, 2 }, { 38, qlonglong(9) } } }));
    QWidget *viewport = dialog.channelList()->viewport();
    // Qt delivers a drop to the widget that accepted the drag, so the enter event has to come
    // first.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Starting from ignored makes the check below prove that a handler accepted the drop.
    drop.ignore();
    QApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(dialog.channelList()->topLevelItemCount(), 0);

    dialog.button(QStringLiteral("m_btnClose"))->click();
    EXPECT_FALSE(dialog.isVisible());
    // Closing counts as a cancel for code that reads the dialog's result.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

TEST_F(DecoderChannelDialogsTest, RemoteChannelDialogLimitsItsFieldsAndOkWritesNothing)
{
    CRemoteChannelCfgPanel dialog;
    dialog.show();
    struct Case
    {
        QLineEdit *edit;
        const char *text;
        bool acceptable;
    } cases[] = {
        { dialog.channelEdit(), "0", false },
        { dialog.channelEdit(), "33", false },
        { dialog.channelEdit(), "1", true },
        { dialog.channelEdit(), "32", true },
        { dialog.portEdit(), "34567", true },
    };
    // setText bypasses the validator, so the field may hold a text it would refuse from the
    // keyboard; hasAcceptableInput then tells whether it fits. 0 and 33 lie just outside the
    // channel range, 1 and 32 on its ends.
    for (const Case &c : cases) {
        c.edit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(c.edit->hasAcceptableInput(), c.acceptable) << c.text;
    }
    // Invalid, unlike Intermediate, means that no further typing could make the text acceptable,
    // so the key is refused.
    EXPECT_EQ(check(dialog.portEdit(), QStringLiteral("80a")), QValidator::Invalid);
    // The last case left 34567 in the field, and the keys below would be added to it.
    dialog.portEdit()->clear();
    // Letters never reach the port.
    QTest::keyClicks(dialog.portEdit(), QStringLiteral("8a0"));
    EXPECT_EQ(dialog.portEdit()->text(), QStringLiteral("80"));
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog.protocolBox()->isVisible());
    EXPECT_EQ(dialog.deviceTypeBox()->itemText(2), QStringLiteral("HVR"));
    EXPECT_EQ(dialog.streamBox()->itemText(1), QStringLiteral("Extern Stream"));

    CExportRecorder::ClearCalls();
    dialog.ipEdit()->setText(QStringLiteral("10.0.0.9"));
    // Return presses a dialog's default button if it has one; neither it nor the OK click may
    // close the dialog or change the address.
    QTest::keyClick(&dialog, Qt::Key_Return);
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.ipEdit()->text(), QStringLiteral("10.0.0.9"));
    EXPECT_TRUE(CExportRecorder::Calls().empty());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
