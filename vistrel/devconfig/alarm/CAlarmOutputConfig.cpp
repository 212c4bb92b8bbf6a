/*
 * Shows a device's alarm outputs as a table of radio buttons, one column per output with the rows
 * Auto, Manual and Closed, an "All" column and a display-only status box. onUpdateConfig moves the
 * record into the widgets, and onSaveConfig moves the checked modes back before it runs the base
 * page's save. In between, the widgets alone hold the edits. The "All" column and the outputs
 * drive each other through toggled signals: setAll pushes a mode to the outputs, followAll
 * recounts them. These handlers also run while a record is being loaded, and they settle because
 * setChecked emits nothing when the state is already right.
 */
#include "CAlarmOutputConfig.h"

#include "core/VistrelLog.h"
#include "tesralink/TesraAlarmRecords.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>

CAlarmOutputConfig::CAlarmOutputConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CAlarmOutputConfig"));
    // The form comes first because the connections below need its buttons. The buffer is set
    // before any toggle is connected, since every toggle handler reads the record's count.
    buildForm();
    setConfigBuffer(kConfigId, &m_record, kLength);

    for (int n = 0; n < kMaxOutputs; ++n) {
        // All radio buttons share this page as parent, so without a group per output they would
        // form one exclusive set and only one output could hold a mode.
        auto *group = new QButtonGroup(this);
        group->addButton(m_autoButtons.at(n));
        group->addButton(m_manualButtons.at(n));
        group->addButton(m_closeButtons.at(n));
        connect(m_autoButtons.at(n), &QRadioButton::toggled, this, &CAlarmOutputConfig::onAutoBtnToggled);
        connect(m_manualButtons.at(n), &QRadioButton::toggled, this, &CAlarmOutputConfig::onManualBtnToggled);
        connect(m_closeButtons.at(n), &QRadioButton::toggled, this, &CAlarmOutputConfig::onCloseBtnToggled);
    }
    // The status shows what the device reports; nothing here switches it.
    for (QCheckBox *box : std::as_const(m_statusBoxes))
        box->setEnabled(false);

    connect(m_autoAll, &QRadioButton::toggled, this, &CAlarmOutputConfig::onAutoAllToggled);
    connect(m_manualAll, &QRadioButton::toggled, this, &CAlarmOutputConfig::onManualAllToggled);
    connect(m_closeAll, &QRadioButton::toggled, this, &CAlarmOutputConfig::onCloseAllToggled);
    connect(m_ok, &QToolButton::clicked, this, &CAlarmOutputConfig::onOK);
    connect(m_apply, &QToolButton::clicked, this, &CAlarmOutputConfig::onApply);
    // Cancel goes straight to the signal: edits still in the widgets never reach m_record.
    connect(m_cancel, &QToolButton::clicked, this, &CAlarmOutputConfig::returnToMainPanel);
    // This replaces the object names buildForm gave, so all three buttons now share one name and
    // can be told apart only through their members.
    for (QToolButton *button : { m_apply, m_ok, m_cancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));
}

void CAlarmOutputConfig::buildForm()
{
    setWindowTitle(QStringLiteral("CAlarmOutputConfig"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(40), scaledPixels(40), scaledPixels(40), scaledPixels(40));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(15));

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    grid->addWidget(label(tr("AlarmMode"), "labelAlarmMode"), 0, 0);
    m_allLabel = label(tr("All"), "labelAll");
    grid->addWidget(m_allLabel, 0, 1);
    grid->addWidget(label(tr("Auto"), "labelAuto"), 1, 0);
    grid->addWidget(label(tr("Manual"), "labelManual"), 2, 0);
    grid->addWidget(label(tr("Closed"), "labelClosed"), 3, 0);
    grid->addWidget(label(tr("Status"), "labelStatus"), 4, 0);

    // Column 1 is the "All" row's, columns 2 to 9 the outputs'; radio button
    // n_m is output n's mode m (1 Auto, 2 Manual, 3 Closed), output 0 "All".
    auto radio = [this](int output, int mode) {
        auto *r = new QRadioButton(this);
        r->setObjectName(QStringLiteral("radioButton%1_%2").arg(output).arg(mode));
        return r;
    };
    // Radio buttons of one parent are auto-exclusive by default, and such a set refuses to uncheck
    // its checked button. followAll has to be able to clear all three "All" buttons when the
    // outputs hold mixed modes, so exclusivity is turned off below.
    m_autoAll = radio(0, 1);
    m_manualAll = radio(0, 2);
    m_closeAll = radio(0, 3);
    // The "All" buttons are kept in step by the page, not by exclusivity.
    for (QRadioButton *all : { m_autoAll, m_manualAll, m_closeAll })
        all->setAutoExclusive(false);
    grid->addWidget(m_autoAll, 1, 1);
    grid->addWidget(m_manualAll, 2, 1);
    grid->addWidget(m_closeAll, 3, 1);

    for (int n = 0; n < kMaxOutputs; ++n) {
        const int column = 2 + n;
        QLabel *heading = label(QString::number(n + 1), "label");
        if (n > 0)
            heading->setObjectName(QStringLiteral("label_%1").arg(n + 1));
        m_headings << heading;
        grid->addWidget(heading, 0, column);
        // Names count outputs from 1 and the lists from 0: for n = 2 the Manual button is named
        // radioButton3_2, sits in column 4 and is m_manualButtons.at(2).
        m_autoButtons << radio(n + 1, 1);
        m_manualButtons << radio(n + 1, 2);
        m_closeButtons << radio(n + 1, 3);
        grid->addWidget(m_autoButtons.last(), 1, column);
        grid->addWidget(m_manualButtons.last(), 2, column);
        grid->addWidget(m_closeButtons.last(), 3, column);
        auto *status = new QCheckBox(this);
        status->setObjectName(QStringLiteral("checkBox%1").arg(n + 1));
        status->setEnabled(false);
        m_statusBoxes << status;
        grid->addWidget(status, 4, column);
    }
    // Column 11 and row 5 take up the spare space, which keeps the table at the top left and the
    // buttons in row 6 at the bottom.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 11);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 7);

    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QToolButton *button : { m_apply, m_ok, m_cancel }) {
        button->setFixedSize(scaledPixels(75), scaledPixels(25));
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 6, 0, 1, 12);
}

// Needs m_record to point at a record. The count is returned as the device sent it, so callers
// bound it before they index Outputs or the button lists.
int CAlarmOutputConfig::recordCount() const
{
    return m_record->Count;
}

void CAlarmOutputConfig::onUpdateConfig(int cmd, long login, int channel, char *record, int ok)
{
    if (!isForThisPage(cmd, login, channel))
        return;
    qCDebug(lcVistrelUi) << "update AlarmOutputConfig";

    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The status boxes only show: they stay disabled whatever the answer.
        if (child == m_cancel || child == overlay() || m_statusBoxes.contains(child))
            continue;
        // With ok at 0 this disables the modes, Apply and OK, while Cancel stays usable so that
        // the operator can still leave the page.
        child->setEnabled(ok != 0);
    }

    const int count = recordCount();
    // The loops below index Outputs and the widget lists by this count. Outside 1 to kMaxOutputs
    // the table keeps what it showed before.
    if (count > kMaxOutputs || count < 1)
        return;

    // The column follows the device's outputs, not the record's count.
    const bool all = g_configAlarmOutputs > 1;
    for (QWidget *widget : std::initializer_list<QWidget *> { m_allLabel, m_autoAll, m_manualAll, m_closeAll })
        widget->setVisible(all);
    for (int n = 0; n < kMaxOutputs; ++n) {
        const bool used = n < count;
        for (QWidget *widget : std::initializer_list<QWidget *> { m_autoButtons.at(n), m_manualButtons.at(n),
                 m_closeButtons.at(n), m_statusBoxes.at(n), m_headings.at(n) })
            widget->setVisible(used);
    }

    for (int n = 0; n < count; ++n) {
        const Tesra_AlarmOutEntry &entry = m_record->Outputs[n];
        // A mode the page does not know leaves the buttons as they are.
        switch (entry.Mode) {
        case TESRA_ALARM_OUT_AUTO:
            // The wanted button is checked first, which makes the group release the old one.
            // Unchecking the old one first would be refused, as an exclusive group keeps its
            // checked button.
            m_autoButtons.at(n)->setChecked(true);
            m_manualButtons.at(n)->setChecked(false);
            m_closeButtons.at(n)->setChecked(false);
            break;
        case TESRA_ALARM_OUT_MANUAL:
            m_manualButtons.at(n)->setChecked(true);
            m_autoButtons.at(n)->setChecked(false);
            m_closeButtons.at(n)->setChecked(false);
            break;
        case TESRA_ALARM_OUT_CLOSED:
            m_closeButtons.at(n)->setChecked(true);
            m_autoButtons.at(n)->setChecked(false);
            m_manualButtons.at(n)->setChecked(false);
            break;
        default:
            break;
        }
        m_statusBoxes.at(n)->setChecked(entry.Status != 0);
    }

    CConfigPageBase::onUpdateConfig(cmd, login, channel, record, ok);
}

void CAlarmOutputConfig::onSaveConfig()
{
    // Only the entries the form has columns for are the page's.
    const int count = std::min(recordCount(), int(kMaxOutputs));
    for (int n = 0; n < count; ++n) {
        Tesra_AlarmOutEntry &entry = m_record->Outputs[n];
        // Auto is the starting value, so an output with no button checked is saved as Auto. Status
        // is written as 0 rather than as read.
        entry.Mode = TESRA_ALARM_OUT_AUTO;
        entry.Status = 0;
        if (m_manualButtons.at(n)->isChecked())
            entry.Mode = TESRA_ALARM_OUT_MANUAL;
        else if (m_closeButtons.at(n)->isChecked())
            entry.Mode = TESRA_ALARM_OUT_CLOSED;
    }
    CConfigPageBase::onSaveConfig();
}

// The save runs before the signal, while the page is still in use. It returns no result, so the
// page is left whatever came of it.
void CAlarmOutputConfig::onOK()
{
    onApply();
    Q_EMIT returnToMainPanel();
}

void CAlarmOutputConfig::onApply()
{
    onSaveConfig();
}

void CAlarmOutputConfig::setAll(const QList<QRadioButton *> &buttons, bool checked)
{
    // Unchecking a checked button is refused by its output's group, so
    // unchecking an "All" button leaves the outputs as they are.
    const int count = std::min(recordCount(), int(kMaxOutputs));
    for (int n = 0; n < count; ++n)
        buttons.at(n)->setChecked(checked);
}

// Outputs change one at a time, so "All" flickers on the way. With four outputs on Manual, the
// first switch makes followAll count 1 of 4 and uncheck this button; the nested setAll(false) is
// refused by the group, and the fourth switch counts 4 of 4 and checks it again.
void CAlarmOutputConfig::onAutoAllToggled(bool checked)
{
    setAll(m_autoButtons, checked);
    if (checked) {
        m_manualAll->setChecked(false);
        m_closeAll->setChecked(false);
    }
}

void CAlarmOutputConfig::onManualAllToggled(bool checked)
{
    setAll(m_manualButtons, checked);
    if (checked) {
        m_autoAll->setChecked(false);
        m_closeAll->setChecked(false);
    }
}

void CAlarmOutputConfig::onCloseAllToggled(bool checked)
{
    setAll(m_closeButtons, checked);
    if (checked) {
        m_autoAll->setChecked(false);
        m_manualAll->setChecked(false);
    }
}

void CAlarmOutputConfig::followAll(const QList<QRadioButton *> &buttons, QRadioButton *all)
{
    // Only the outputs the record describes count: a hidden column still
    // holds the mode of a larger earlier record, and counting it would check
    // an "All" button whose handler then overwrites the modes being loaded.
    const int count = std::min(recordCount(), int(kMaxOutputs));
    // The lower bound of 0 keeps the end iterator from falling before begin when the count is
    // negative.
    const auto checked = std::count_if(
        buttons.begin(), buttons.begin() + std::max(count, 0), [](QRadioButton *b) { return b->isChecked(); });
    // Two of three outputs on Auto clear the "All" button, three of three check it. It is checked
    // only when the outputs already hold that mode, so the setAll this triggers changes nothing
    // and the recursion ends.
    all->setChecked(checked == recordCount());
}

// The new state is ignored because both directions need a recount. Moving an output from Auto to
// Closed runs this handler for the released button and onCloseBtnToggled for the checked one, so
// both "All" buttons are brought up to date.
void CAlarmOutputConfig::onAutoBtnToggled(bool)
{
    followAll(m_autoButtons, m_autoAll);
}

void CAlarmOutputConfig::onManualBtnToggled(bool)
{
    followAll(m_manualButtons, m_manualAll);
}

void CAlarmOutputConfig::onCloseBtnToggled(bool)
{
    followAll(m_closeButtons, m_closeAll);
}
