/*
 * Builds the form over a recorder's general record, fills it from each accepted reading and writes
 * it back on OK or Apply. onUpdateConfig copies the record into the widgets, onSaveConfig copies
 * the widgets into the same record, and both finish in the base class. Three keep flags tie the
 * two directions together: a reading sets them, a pick by the operator clears them, and saving
 * skips the fields they protect. The daylight saving dialog works on the record directly, so its
 * points wait there for the next save. A one-second timer advances the shown time and date and
 * shares a mutex with the reading slot.
 */
#include "CSystemConfig.h"

#include "CDSTSettingDlg.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSpacerItem>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cstring>

Q_LOGGING_CATEGORY(lcSystemConfig, "vistrel.devconfig.system", QtInfoMsg)

namespace {

// The language words a device names its languages with; the position is the
// value the record stores.
const char *const kLanguages[]
    = { QT_TRANSLATE_NOOP("CSystemConfig", "English"), QT_TRANSLATE_NOOP("CSystemConfig", "SimpChinese"),
          QT_TRANSLATE_NOOP("CSystemConfig", "TradChinese"), QT_TRANSLATE_NOOP("CSystemConfig", "Italian"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Spanish"), QT_TRANSLATE_NOOP("CSystemConfig", "Japanese"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Russian"), QT_TRANSLATE_NOOP("CSystemConfig", "French"),
          QT_TRANSLATE_NOOP("CSystemConfig", "German"), QT_TRANSLATE_NOOP("CSystemConfig", "Portugal"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Turkey"), QT_TRANSLATE_NOOP("CSystemConfig", "Poland"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Romanian"), QT_TRANSLATE_NOOP("CSystemConfig", "Hungarian"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Finnish"), QT_TRANSLATE_NOOP("CSystemConfig", "Estonian"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Korean"), QT_TRANSLATE_NOOP("CSystemConfig", "Farsi"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Dansk"), QT_TRANSLATE_NOOP("CSystemConfig", "Thai"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Greek"), QT_TRANSLATE_NOOP("CSystemConfig", "Vietnamese"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Ukrainian"), QT_TRANSLATE_NOOP("CSystemConfig", "Brazilian"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Hebrew"), QT_TRANSLATE_NOOP("CSystemConfig", "Indonesian"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Arabic"), QT_TRANSLATE_NOOP("CSystemConfig", "Swedish"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Czech"), QT_TRANSLATE_NOOP("CSystemConfig", "Bulgarian"),
          QT_TRANSLATE_NOOP("CSystemConfig", "Slovakia"), QT_TRANSLATE_NOOP("CSystemConfig", "Dutch") };

// One item of the time zone list. The offset is hhmm and not minutes, so 530 means five and a half
// hours; onUpdateConfig and onSaveConfig convert between it and the record's minutes.
struct Zone
{
    const char *text;
    int data; // offset east of UTC as signed hhmm
};

// The order here is display order only, because items are found by their data. An entry can be
// inserted anywhere, unlike in kLanguages, where the position is the stored value.
const Zone kZones[] = { { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-12:00]"), -1200 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-11:00]"), -1100 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-10:00]"), -1000 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-09:00]"), -900 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-08:00]"), -800 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-07:00]"), -700 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-06:00]"), -600 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-05:00]"), -500 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-04:00]"), -400 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-03:30]"), -330 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-03:00]"), -300 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-02:00]"), -200 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-01:00]"), -100 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+00:00]"), 0 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+01:00]"), 100 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+02:00]"), 200 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+03:00]"), 300 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+03:30]"), 330 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+04:00]"), 400 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+04:30]"), 430 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:00]"), 500 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:30]"), 530 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:45]"), 545 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+06:00]"), 600 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+06:30]"), 630 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+07:00]"), 700 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+08:00]"), 800 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+09:00]"), 900 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+09:30]"), 930 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+10:00]"), 1000 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+11:00]"), 1100 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+12:00]"), 1200 },
    { QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+13:00]"), 1300 } };

// A NUL-terminated name of a fixed field, never read past the field.
QByteArray fieldText(const char *field, int size)
{
    return QByteArray(field, int(strnlen(field, size_t(size))));
}

} // namespace

// The combo boxes exist only once buildForm has run, so the fixed lists, the validator and the
// connections must come after it.
CSystemConfig::CSystemConfig(QWidget *parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemConfig"));
    setWindowTitle(QStringLiteral("CSystemConfig"));
    resize(980, 580);
    char *buffer = nullptr;
    setConfigBuffer(kConfigId, &buffer, kLength);
    buildForm();

    // The item position is what the record stores for these four lists, e.g. MMDDYY is 1 and 12H
    // is 1, so reordering the items would change the meaning of saved settings.
    m_comboDateFormat->addItems({ tr("YYMMDD"), tr("MMDDYY"), tr("DDMMYY") });
    m_comboDateSeparator->addItems({ QStringLiteral("."), QStringLiteral("-"), QStringLiteral("/") });
    m_comboTimeFormat->addItems({ tr("24H"), tr("12H") });
    m_comboDiskFull->addItems({ tr("StopRecord"), tr("OverWrite") });
    for (const Zone &z : kZones)
        m_comboTimeZone->addItem(tr(z.text), z.data);
    // The range limits what the operator types, but setText is not refused: a device value of 90
    // is still shown and goes back as 90 if left alone.
    m_lineStandby->setValidator(new QIntValidator(0, 60, m_lineStandby));

    connect(m_btnOK, &QToolButton::clicked, this, &CSystemConfig::onOK);
    // Cancel is wired straight to the signal, so leaving this way never passes through
    // onSaveConfig.
    connect(m_btnCancel, &QToolButton::clicked, this, &CSystemConfig::returnToMainPanel);
    connect(m_btnApply, &QToolButton::clicked, this, &CSystemConfig::onApply);
    connect(m_btnDstSetting, &QToolButton::clicked, this, &CSystemConfig::onBtnDstSetting);
    connect(m_checkDst, &QCheckBox::stateChanged, this, &CSystemConfig::onEnableDst);
    // A pick by the operator replaces a device value the list could not show.
    connect(m_comboTimeZone, qOverload<int>(&QComboBox::activated), this, [this] { m_keepZone = false; });
    // activated fires only on user interaction, even when the same item is picked again.
    // currentIndexChanged would also fire while onUpdateConfig refills the lists.
    connect(m_comboLanguage, qOverload<int>(&QComboBox::activated), this, [this] { m_keepLanguage = false; });
    connect(m_comboVideoStandard, qOverload<int>(&QComboBox::activated), this, [this] { m_keepVideoStandard = false; });

    // The clock starts ticking at construction, before any reading has arrived; the first accepted
    // reading then sets the time it counts from.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CSystemConfig::onUpdateDateTime);
    m_timer->start(1000);
    // This overwrites the names buildForm gave, so it must follow it. The four buttons then share
    // one object name and can no longer be told apart by it.
    for (QToolButton *b : { m_btnApply, m_btnOK, m_btnCancel, m_btnDstSetting })
        b->setObjectName(QStringLiteral("CommonToolButton"));
}

CSystemConfig::~CSystemConfig() = default;

QStringList CSystemConfig::languageNames()
{
    // The words are returned untranslated because onUpdateConfig compares them with the bytes the
    // device sends; translation happens only when an item is added.
    QStringList names;
    for (const char *l : kLanguages)
        names << QLatin1String(l);
    return names;
}

// Captions go to column 0 and fields to the columns after it, one setting per row. Every widget is
// created as a direct child of the page, which setChildWidgetsEnabled relies on to reach them all.
void CSystemConfig::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(15);
    grid->setHorizontalSpacing(10);
    const int margin = scaledPixels(40);
    grid->setContentsMargins(margin, margin, margin, margin);
    const QSize field(scaledPixels(150), scaledPixels(25));

    auto label = [this, grid](int row, const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, 0);
        return l;
    };
    auto combo = [this, grid, field](int row, const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setFixedSize(field);
        grid->addWidget(c, row, 1, 1, 2);
        return c;
    };

    // This caption is the one kept in a member, because onUpdateConfig hides it together with its
    // list.
    m_labelTimeZone = label(0, "labelTimeZone", tr("TimeZone"));
    m_comboTimeZone = new QComboBox(this);
    m_comboTimeZone->setObjectName(QStringLiteral("comboBoxTimeZone"));
    m_comboTimeZone->setFixedSize(scaledPixels(300), scaledPixels(25));
    grid->addWidget(m_comboTimeZone, 0, 1, 1, 5);

    label(1, "label_2", tr("System Time"));
    m_dateEdit = new QDateEdit(this);
    m_dateEdit->setObjectName(QStringLiteral("dateEditDate"));
    m_dateEdit->setFixedSize(field);
    grid->addWidget(m_dateEdit, 1, 1);
    m_timeEdit = new QTimeEdit(this);
    m_timeEdit->setObjectName(QStringLiteral("timeEditTime"));
    // The shown clock keeps this 24-hour form; the Time Format setting below only goes into the
    // record.
    m_timeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_timeEdit->setFixedSize(field);
    grid->addWidget(m_timeEdit, 1, 2);
    m_checkDst = new QCheckBox(tr("DST"), this);
    m_checkDst->setObjectName(QStringLiteral("checkBoxDST"));
    m_checkDst->setFixedHeight(scaledPixels(25));
    grid->addWidget(m_checkDst, 1, 3);
    m_btnDstSetting = new QToolButton(this);
    m_btnDstSetting->setObjectName(QStringLiteral("toolButtonDSTSetting"));
    m_btnDstSetting->setText(tr("Setting"));
    m_btnDstSetting->setFixedSize(scaledPixels(70), scaledPixels(25));
    grid->addWidget(m_btnDstSetting, 1, 4);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 5);

    label(2, "label_3", tr("Date Format"));
    m_comboDateFormat = combo(2, "comboBoxDateFormat");
    label(3, "label_4", tr("Date Separator"));
    m_comboDateSeparator = combo(3, "comboBoxDateSeparator");
    label(4, "label_5", tr("Time Format"));
    m_comboTimeFormat = combo(4, "comboBoxTimeFormat");
    label(5, "label_6", tr("Language"));
    m_comboLanguage = combo(5, "comboBoxLanguage");
    label(6, "label_7", tr("Operation When Disk Full"));
    m_comboDiskFull = combo(6, "comboBoxOprWhenDiskFull");
    label(7, "label_8", tr("Video Standard"));
    m_comboVideoStandard = combo(7, "comboBoxVideoStandard");
    label(8, "label_9", tr("Standby Time"));
    auto *standby = new QHBoxLayout;
    standby->setObjectName(QStringLiteral("horizontalLayout"));
    m_lineStandby = new QLineEdit(this);
    m_lineStandby->setObjectName(QStringLiteral("lineEditStandbyTime"));
    m_lineStandby->setFixedSize(field);
    standby->addWidget(m_lineStandby);
    auto *minutes = new QLabel(tr("Minutes"), this);
    minutes->setObjectName(QStringLiteral("label_10"));
    standby->addWidget(minutes);
    grid->addLayout(standby, 8, 1, 1, 2);
    // The stretching row 9 takes the spare height and pushes the buttons in row 10 to the bottom.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 1);

    auto button = [this, grid](int column, const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        grid->addWidget(b, 10, column);
        return b;
    };
    m_btnApply = button(6, "toolButtonApply", tr("Apply"));
    m_btnOK = button(7, "toolButtonOK", tr("OK"));
    m_btnCancel = button(8, "toolButtonCancel", tr("Cancel"));
}

// Greys or revives the whole form but leaves Cancel alone, so the operator can still leave after a
// failed reading. Direct children are enough, since a disabled widget also disables what it
// contains, such as the inner parts of the date and time editors.
void CSystemConfig::setChildWidgetsEnabled(bool enabled)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != m_btnCancel)
            child->setEnabled(enabled);
    }
}

// Fills the form from record() and not from pConfig. The arguments serve to filter the reply and
// set the enabled state, and are then passed on unchanged to the base class.
void CSystemConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char *pConfig, int nResult)
{
    if (!isForThisPage(nType, lDeviceID, nChannel))
        return;
    qCDebug(lcSystemConfig) << "updateSystemConfig";
    setChildWidgetsEnabled(nResult != 0);
    const GENERAL_CONFIG_INFO *r = record();

    // A zero flag hides the time zone row, but the list behind it is still set below and still
    // takes part in saving.
    m_comboTimeZone->setVisible(r->TimeZoneFlag != 0);
    m_labelTimeZone->setVisible(r->TimeZoneFlag != 0);

    // The record counts minutes with the sign reversed, west being positive. For UTC+05:30 it
    // holds -330: -330 / 60 is -5 and -330 % 60 is -30, giving -530, which negated finds the item
    // with data 530.
    const int t = r->TimeZone;
    const int zoneIndex = m_comboTimeZone->findData(-((t / 60) * 100 + t % 60));
    // When no item matches, the list stays on its previous item and the flag keeps that item out
    // of the record. A record value of -765 gives 1245, for instance, which the table lacks.
    m_keepZone = zoneIndex < 0;
    if (zoneIndex >= 0)
        m_comboTimeZone->setCurrentIndex(zoneIndex);

    m_checkDst->setChecked(r->DstEnabled != 0);
    // This is needed besides onEnableDst: stateChanged fires only when the box changes, and
    // setChildWidgetsEnabled has just set this button along with the rest. With the box already
    // clear, no signal would turn the button off.
    m_btnDstSetting->setEnabled(r->DstEnabled != 0);

    // Qt's editors ignore an invalid date or time, so a record with month 0 leaves the previously
    // shown date in place.
    m_dateEdit->setDate(QDate(r->Year, r->Month, r->Day));
    {
        // The same mutex guards the tick in onUpdateDateTime. It is not recursive, so nothing that
        // setTime triggers may lock it again.
        QMutexLocker lock(&m_clockMutex);
        m_timeEdit->setTime(QTime(r->Hour, r->Minute, r->Second));
    }
    m_comboDateFormat->setCurrentIndex(r->DateFormat);
    m_comboDateSeparator->setCurrentIndex(r->DateSeparator);
    m_comboTimeFormat->setCurrentIndex(r->TimeFormat);

    // The device supplies this list, so it is rebuilt on each reading; without the clear, items
    // would pile up.
    m_comboLanguage->clear();
    const QStringList table = languageNames();
    // The count comes from the device. Bounding it keeps the loop inside the Languages array, and
    // a negative count gives an empty list.
    const int languages = qBound(0, r->LanguageCount, int(GENERAL_LANGUAGE_SLOTS));
    for (int j = 0; j < languages; ++j) {
        const QByteArray name = fieldText(r->Languages[j], GENERAL_NAME_SIZE);
        // The table position becomes the item's data, and names the table lacks are left out. A
        // device offering English and French gets items 0 and 1 with data 0 and 7, which is why
        // the selection below uses findData and not the index.
        const int value = table.indexOf(QString::fromLatin1(name));
        if (value >= 0 && name == table.at(value).toLatin1())
            m_comboLanguage->addItem(QCoreApplication::translate("CSystemConfig", name.constData()), value);
    }
    const int languageIndex = m_comboLanguage->findData(r->Language);
    // Without a match the list shows its first item, selected by Qt when it was added, and the
    // flag stops that item from being saved.
    m_keepLanguage = languageIndex < 0;
    if (languageIndex >= 0)
        m_comboLanguage->setCurrentIndex(languageIndex);

    m_comboDiskFull->setCurrentIndex(r->DiskFullAction);

    m_comboVideoStandard->clear();
    const int standards = qBound(0, r->VideoStandardCount, int(GENERAL_VIDEO_STANDARD_SLOTS));
    // Here the item position is the stored value, so no name may be skipped: leaving one out would
    // shift those after it.
    for (int m = 0; m < standards; ++m) {
        const QByteArray name = fieldText(r->VideoStandards[m], GENERAL_NAME_SIZE);
        m_comboVideoStandard->addItem(QCoreApplication::translate("CSystemConfig", name.constData()));
    }
    // With two standards, a stored 2 is out of range: the list goes blank and the 2 is kept for
    // saving. The explicit -1 is needed because adding the first item had selected it.
    m_keepVideoStandard = r->VideoStandard < 0 || r->VideoStandard >= standards;
    m_comboVideoStandard->setCurrentIndex(m_keepVideoStandard ? -1 : r->VideoStandard);

    m_lineStandby->setText(QString::number(r->StandbyTime));

    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig, nResult);
}

// Writes into the record that was last read, so fields the page does not touch, and those held by
// a keep flag, go back as they are.
void CSystemConfig::onSaveConfig()
{
    GENERAL_CONFIG_INFO *r = record();
    if (!m_keepZone) {
        // Reverses the conversion in onUpdateConfig. UTC+05:30 has data 530, so x is -530, h is -5
        // and m is -30, which gives -330 minutes. C++ division truncates toward zero, so hours and
        // minutes carry the same sign.
        const int x = -m_comboTimeZone->currentData().toInt();
        const int h = x / 100;
        int m = x % 100;
        if (h > 0)
            m = qAbs(m);
        else if (h < 0 && m > 0)
            m = -m;
        r->TimeZone = h * 60 + m;
    }
    r->DstEnabled = m_checkDst->isChecked() ? 1 : 0;
    const QDate date = m_dateEdit->date();
    r->Year = date.year();
    r->Month = date.month();
    r->Day = date.day();
    const QTime time = m_timeEdit->time();
    r->Hour = time.hour();
    r->Minute = time.minute();
    r->Second = time.second();
    r->DateFormat = m_comboDateFormat->currentIndex();
    r->DateSeparator = m_comboDateSeparator->currentIndex();
    r->TimeFormat = m_comboTimeFormat->currentIndex();
    // The fallback to 0 serves a save before any reading, when the list is empty and the flag
    // still false. After a reading, an empty list always sets the flag.
    if (!m_keepLanguage)
        r->Language = m_comboLanguage->count() > 0 ? m_comboLanguage->currentData().toInt() : 0;
    r->DiskFullAction = m_comboDiskFull->currentIndex();
    if (!m_keepVideoStandard)
        r->VideoStandard = m_comboVideoStandard->currentIndex();
    bool ok = false;
    const int standby = m_lineStandby->text().toInt(&ok);
    // An empty or unreadable entry is stored as 0.
    r->StandbyTime = ok ? standby : 0;
    CConfigPageBase::onSaveConfig();
}

// Both points take their year from the record, as last read or saved, and not from the date
// editor. Accepting the dialog changes only the record; OK or Apply must follow to pass the points
// on.
void CSystemConfig::onBtnDstSetting()
{
    GENERAL_CONFIG_INFO *r = record();
    r->DstEnd.Year = r->Year;
    r->DstStart.Year = r->Year;
    CDSTSettingDlg dialog;
    dialog.setDstPoints(&r->DstStart, &r->DstEnd);
    // exec() runs its own event loop, so the clock keeps ticking behind the dialog. On acceptance
    // the dialog's onSaveConfig must run before the points are fetched.
    if (dialog.exec() == QDialog::Accepted) {
        dialog.onSaveConfig();
        dialog.getDstPoints(&r->DstStart, &r->DstEnd);
    }
}

// Runs for the operator's clicks and also when onUpdateConfig changes the box.
void CSystemConfig::onEnableDst(int state)
{
    m_btnDstSetting->setEnabled(state == Qt::Checked);
}

// The form is copied into the record before the signal goes out. onSaveConfig returns no result,
// so the page is left whatever the outcome.
void CSystemConfig::onOK()
{
    onSaveConfig();
    Q_EMIT returnToMainPanel();
}

void CSystemConfig::onApply()
{
    onSaveConfig();
}

// One tick of the shown clock. While the time editor has the focus the tick is dropped, so typing
// is not overwritten; dropped ticks are not made up later.
void CSystemConfig::onUpdateDateTime()
{
    if (m_timeEdit->hasFocus())
        return;
    QMutexLocker lock(&m_clockMutex);
    // addSecs wraps at midnight: 23:59:59 becomes 00:00:00, and a next time smaller than the shown
    // one is how the day change is noticed.
    const QTime next = m_timeEdit->time().addSecs(1);
    // Past midnight the date moves on with the time.
    if (next < m_timeEdit->time())
        m_dateEdit->setDate(m_dateEdit->date().addDays(1));
    // This comes last because the midnight test needs the old time still in the editor.
    m_timeEdit->setTime(next);
}
