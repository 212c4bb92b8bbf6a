/*
 * Builds a channel settings dialog in code and moves one channel record through it. The
 * constructor creates the widgets, fills in placeholder values and wires the signals; initLightSet
 * then copies a record into m_cfg and spreads it over the fields. While the dialog is open, slots
 * keep the mode boxes consistent and convert the temperature when the unit changes, and the two
 * model lists write straight into m_cfg. The other fields reach m_cfg only in setBtnClicked, which
 * rebuilds the mode number, stores the temperature in Celsius and accepts. A cancel therefore
 * leaves m_cfg partly edited, and only an accepted dialog holds a complete result.
 */
#include "lighting/CLightControlDialog.h"

#include "core/CMainIni.h"
#include "lighting/LightingCodec.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cstring>

namespace {

// A free function has no tr(), so the translation context is spelled out here. It differs in its
// first letter from the context that tr() uses in the members, so both contexts must exist in a
// translation. The captions are lookup keys: changing even a space or a full-width colon loses
// their translation.
QLabel *caption(const char *text, QWidget *parent)
{
    auto *label = new QLabel(QCoreApplication::translate("cLightControlDialog", text), parent);
    label->setStyleSheet(QStringLiteral("color:rgb(255,255,255);font-size:17px;"));
    return label;
}

// The validator keeps letters out of what the user types, but it lets the field be emptied and
// does not check text set by code. Readers therefore go through numberOf, which turns an empty
// field into 0. The field owns its validator, so both are destroyed together.
QLineEdit *numberField(int top, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setValidator(new QIntValidator(0, top, edit));
    return edit;
}

} // namespace

CLightControlDialog::CLightControlDialog(int channel, QWidget *parent)
    : CBoxDialog(parent)
    , m_channel(channel)
{
    // This has to come first: the code below dereferences widgets that stay null until buildForm
    // has created them.
    buildForm();
    setWindowTitle(tr("Light Control Config"));
    setWindowIcon(QIcon(skinPath() + QStringLiteral("/icons/vistrel.png")));

    dateTimeEdit_system->setCalendarPopup(true);
    // Qt returns a calendar only when the popup is switched on and the display format has a date
    // part, so this depends on the line above and on the format set in buildForm.
    if (QCalendarWidget *calendar = dateTimeEdit_system->calendarWidget())
        calendar->setLocale(CMainIni::getLocale());
    dateTimeEdit_system->setDateTime(Lighting::now());

    // The style sheet below finds this label by its object name, and the dialog itself by the name
    // set in buildForm. Renaming either one silently drops its styling.
    label_channelNum->setObjectName(QStringLiteral("CHANNELNUM"));
    setStyleSheet(QStringLiteral("#cLightControlDialog{border:1px solid "
                                 "rgb(255,255,255);color:rgb(255,255,255);background-color:rgb(50,68,65);}"
                                 "#CHANNELNUM{font-size:18px;}"));

    // The mode boxes are wired to clicked, which Qt emits for user actions but not for setChecked.
    // The slots can thus set each other's boxes without calling each other back, and initLightSet
    // can load the boxes without triggering them.
    connect(checkBox_remote, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnRemoteClicked);
    connect(checkBox_time, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnTimeClicked);
    connect(checkBox_temp, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnTempClicked);
    connect(checkBox_lllumination, &QCheckBox::clicked, this, &CLightControlDialog::checkBtnLlluminationClicked);
    connect(lineEdit_CName, &QLineEdit::textChanged, this, &CLightControlDialog::OnControlNameChange);
    setPower();
    connect(BtnSet, &QPushButton::clicked, this, &CLightControlDialog::setBtnClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The items are added before the signal is connected, because adding the first item to an
    // empty list changes the current index and would otherwise run the conversion in
    // tempModeChanged. The order matters too: index 1 means Fahrenheit throughout this dialog.
    comboBox_temp->addItem(tr("Celsius"));
    comboBox_temp->addItem(tr("Fahrenheit"));
    connect(
        comboBox_temp, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLightControlDialog::tempModeChanged);

    for (QDateTimeEdit *edit : { static_cast<QDateTimeEdit *>(dateTimeEdit_system),
             static_cast<QDateTimeEdit *>(timeEdit_Open), static_cast<QDateTimeEdit *>(timeEdit_Close) })
        edit->setObjectName(QStringLiteral("TIMEEDIT"));
    // These times, like the 55 and the 1000 below, are only what the form shows until initLightSet
    // loads a record.
    timeEdit_Open->setTime(QTime(18, 0));
    timeEdit_Close->setTime(QTime(6, 0));
    lineEdit_temp->setText(QStringLiteral("55"));

    // The position in this list is the number stored in tempModel and illumModel, so the order is
    // part of the record's meaning: index 0 is the first shut-down entry and index 3 the second
    // brightness entry. Reordering or inserting entries would change what stored records select.
    const QStringList models = {
        QStringLiteral("%1 1").arg(tr("Shut down")),
        QStringLiteral("%1 1").arg(tr("Adjust the brightness")),
        QStringLiteral("%1 2").arg(tr("Shut down")),
        QStringLiteral("%1 2").arg(tr("Adjust the brightness")),
    };
    comboBox_tempSet->addItems(models);
    connect(comboBox_tempSet, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CLightControlDialog::tempControlModelChange);

    // Channels count from 0 in the code and from 1 on screen, so channel 0 shows as CH1.
    label_channelNum->setText(QStringLiteral("CH%1").arg(m_channel + 1));
    QPalette palette = label_channelNum->palette();
    palette.setColor(QPalette::WindowText, QColor(20, 220, 220));
    label_channelNum->setPalette(palette);
    lineEdit_lllumination->setText(QStringLiteral("1000"));
    comboBox_llluminationSet->addItems(models);
    connect(comboBox_llluminationSet, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &CLightControlDialog::lightControlModelChange);
}

CLightControlDialog::~CLightControlDialog() = default;

void CLightControlDialog::buildForm()
{
    setObjectName(QStringLiteral("cLightControlDialog"));
    resize(scaledPixels(629), scaledPixels(429));
    setMaximumWidth(scaledPixels(683));

    auto *root = new QVBoxLayout(this);
    // The top margin adds the title height of the box dialog, so the first row starts below the
    // title area.
    root->setContentsMargins(
        scaledPixels(14), CMainIni::getBoxDialogTitleHeight() + scaledPixels(8), scaledPixels(14), scaledPixels(12));
    root->setSpacing(scaledPixels(8));

    auto *row1 = new QHBoxLayout;
    row1->addWidget(caption("SystemTimeSet：", this));
    dateTimeEdit_system = new QDateTimeEdit(this);
    dateTimeEdit_system->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    row1->addWidget(dateTimeEdit_system, 1);
    row1->addSpacing(scaledPixels(16));
    row1->addWidget(caption("TempModel：", this));
    comboBox_temp = new QComboBox(this);
    row1->addWidget(comboBox_temp, 1);
    root->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    label_channelNum = new QLabel(this);
    label_Set = new QLabel(tr("parameter settings"), this);
    label_Set->setStyleSheet(QStringLiteral("color:rgb(255,255,255);font-size:17px;"));
    // The user's control name becomes part of this label's text. With Qt's automatic format
    // detection, a name that looks like markup would be rendered as rich text instead of shown as
    // typed.
    label_Set->setTextFormat(Qt::PlainText);
    row2->addWidget(label_channelNum);
    row2->addWidget(label_Set, 1);
    root->addLayout(row2);

    auto *row3 = new QHBoxLayout;
    row3->addWidget(caption("Control display name：", this));
    lineEdit_CName = new QLineEdit(this);
    row3->addWidget(lineEdit_CName, 1);
    root->addLayout(row3);

    auto *row4 = new QHBoxLayout;
    row4->addWidget(caption("Operating mode    ：", this));
    auto box = [this](const char *text) {
        auto *check = new QCheckBox(QCoreApplication::translate("cLightControlDialog", text), this);
        check->setStyleSheet(QStringLiteral("color:rgb(255,255,255);font-size:17px;"));
        return check;
    };
    checkBox_remote = box("RemoteC");
    checkBox_time = box("TimeC");
    checkBox_temp = box("TempC");
    checkBox_lllumination = box("illC（Multiple choice）");
    // Remote or time control on one line, the optional control on the next.
    auto *modes = new QGridLayout;
    modes->addWidget(checkBox_remote, 0, 0);
    modes->addWidget(checkBox_time, 0, 1);
    modes->addWidget(checkBox_temp, 1, 0);
    modes->addWidget(checkBox_lllumination, 1, 1);
    row4->addLayout(modes);
    row4->addStretch(1);
    root->addLayout(row4);

    auto *row5 = new QHBoxLayout;
    row5->addWidget(caption("Power gear：", this));
    lineEdit_A = numberField(100, this);
    lineEdit_B = numberField(100, this);
    lineEdit_C = numberField(100, this);
    lineEdit_D = numberField(100, this);
    const struct
    {
        const char *name;
        QLineEdit *edit;
        const char *tail;
    } gears[] = { { "A:", lineEdit_A, " % ；" }, { "B:", lineEdit_B, " % ；" }, { "C:", lineEdit_C, " % ；" },
        { "D:", lineEdit_D, " % " } };
    for (const auto &g : gears) {
        row5->addWidget(caption(g.name, this));
        g.edit->setMaximumWidth(scaledPixels(48));
        row5->addWidget(g.edit);
        row5->addWidget(caption(g.tail, this));
    }
    row5->addStretch(1);
    root->addLayout(row5);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(scaledPixels(8));
    // The long captions wrap, so the dialog keeps within its width.
    auto wrapped = [this](const char *text) {
        QLabel *label = caption(text, this);
        label->setWordWrap(true);
        label->setMaximumWidth(scaledPixels(150));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };
    // Both halves of the grid share one column plan: caption, editor and unit in columns 0 to 2,
    // then caption and editor in columns 3 and 4. Only the editor columns 1 and 4 stretch.
    grid->addWidget(wrapped("Boot time："), 0, 0, Qt::AlignRight);
    timeEdit_Open = new QTimeEdit(this);
    timeEdit_Open->setDisplayFormat(QStringLiteral("H:mm"));
    grid->addWidget(timeEdit_Open, 0, 1);
    grid->addWidget(wrapped("ShutDownTIme："), 0, 3, Qt::AlignRight);
    timeEdit_Close = new QTimeEdit(this);
    timeEdit_Close->setDisplayFormat(QStringLiteral("H:mm"));
    grid->addWidget(timeEdit_Close, 0, 4);

    grid->addWidget(wrapped("Protect  temperature："), 1, 0, Qt::AlignRight);
    lineEdit_temp = numberField(1000, this);
    lineEdit_temp->setMaximumWidth(scaledPixels(80));
    grid->addWidget(lineEdit_temp, 1, 1);
    label_temp = new QLabel(QStringLiteral("℃"), this);
    label_temp->setStyleSheet(QStringLiteral("color:rgb(255,255,255);font-size:17px;"));
    grid->addWidget(label_temp, 1, 2);
    grid->addWidget(wrapped("Protect  temperature model："), 1, 3, Qt::AlignRight);
    comboBox_tempSet = new QComboBox(this);
    grid->addWidget(comboBox_tempSet, 1, 4);

    grid->addWidget(wrapped("illSet  ："), 2, 0, Qt::AlignRight);
    lineEdit_lllumination = numberField(65535, this);
    lineEdit_lllumination->setMaximumWidth(scaledPixels(80));
    grid->addWidget(lineEdit_lllumination, 2, 1);
    grid->addWidget(caption("LUX", this), 2, 2);
    grid->addWidget(wrapped("illModel："), 2, 3, Qt::AlignRight);
    comboBox_llluminationSet = new QComboBox(this);
    grid->addWidget(comboBox_llluminationSet, 2, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    root->addLayout(grid);
    root->addStretch(1);

    auto *buttons = new QHBoxLayout;
    BtnSet = new QPushButton(QCoreApplication::translate("cLightControlDialog", "Save"), this);
    cancelButton = new QPushButton(QCoreApplication::translate("cLightControlDialog", "Cancel"), this);
    for (QPushButton *button : { BtnSet, cancelButton }) {
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaledPixels(75), scaledPixels(32));
    }
    buttons->addStretch(1);
    buttons->addWidget(BtnSet);
    buttons->addSpacing(scaledPixels(30));
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    root->addLayout(buttons);
}

// Overflow counts as a failed conversion as well. For example, "55 " gives 55, while an empty text
// or a number too large for an int gives 0.
int CLightControlDialog::numberOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Loads a record into the form. The whole record is copied, so fields this dialog does not edit
// come back unchanged in m_cfg after a save.
void CLightControlDialog::initLightSet(Tesra_EBM_Cfg cfg)
{
    std::memcpy(&m_cfg, &cfg, sizeof m_cfg);
    // The gears must be taken over before setPower, which shows the m_gear members and not the
    // record; otherwise the fields would show the previous values.
    m_gearA = m_cfg.gearA;
    m_gearB = m_cfg.gearB;
    m_gearC = m_cfg.gearC;
    m_gearD = m_cfg.gearD;
    setPower();

    const int mode = m_cfg.mode;
    const bool remote = Lighting::isRemoteMode(mode);
    checkBox_remote->setChecked(remote);
    checkBox_time->setChecked(!remote);
    const Lighting::Control control = Lighting::controlOf(mode);
    checkBox_temp->setChecked(control == Lighting::Control::Temperature);
    checkBox_lllumination->setChecked(control == Lighting::Control::Illumination);

    dateTimeEdit_system->setDateTime(m_systemTime);
    // The value is read back from the editor, so the later comparison is between two values the
    // editor itself produced. Suppose the dialog stays open for 40 seconds: the untouched editor
    // still equals this value, and the offset computed below is kept instead of being measured
    // against a clock that has moved on by 40 seconds.
    m_loadedSystemTime = dateTimeEdit_system->dateTime();
    m_timeOffset = Lighting::clockOffset(m_systemTime);

    // An hour or minute out of range, such as hour 24, makes an invalid QTime, which the editor
    // ignores. It then keeps the time it already showed, and a save writes that time.
    timeEdit_Open->setTime(QTime(m_cfg.openHour, m_cfg.openMinute, 0));
    timeEdit_Close->setTime(QTime(m_cfg.closeHour, m_cfg.closeMinute, 0));
    lineEdit_lllumination->setText(QString::number(m_cfg.illumSet));

    // A mode of 15 reads as Celsius and 16 as Fahrenheit. The unsigned comparison makes a negative
    // mode read as Fahrenheit too. The record's temperature is in Celsius either way; only the
    // displayed number is converted.
    const bool fahrenheit = unsigned(mode) >= 16u;
    const int shown = fahrenheit ? Lighting::celsiusToFahrenheit(m_cfg.protectTemp) : m_cfg.protectTemp;
    lineEdit_temp->setText(QStringLiteral("%1 ").arg(shown));
    // Selecting the unit runs tempModeChanged, which would convert the number just loaded a second
    // time. With the usual formula 55 is shown as 131, and without this flag 131 would be taken
    // for Celsius and converted again.
    m_loadingUnit = true;
    comboBox_temp->setCurrentIndex(fahrenheit ? 1 : 0);
    m_loadingUnit = false;

    // A stored model beyond the four entries, say 7, leaves the list without a selection. The slot
    // then receives -1 and ignores it, so 7 stays in the record unless the user picks an entry.
    comboBox_tempSet->setCurrentIndex(m_cfg.tempModel);
    comboBox_llluminationSet->setCurrentIndex(m_cfg.illumModel);
}

// Collects the form into m_cfg. The mode is a sum built from zero: time or remote, plus at most
// one of temperature and illumination, plus the Fahrenheit part. Nothing of the loaded mode is
// carried over.
void CLightControlDialog::setBtnClicked()
{
    getPower();
    int mode = 0;
    if (checkBox_time->isChecked()) {
        mode = Lighting::ModeTime;
        m_modeText = QStringLiteral("TimeC");
        m_timeControl = 1;
    } else {
        mode = Lighting::ModeRemote;
        m_modeText = QStringLiteral("RemoteC");
        m_timeControl = 0;
    }
    if (checkBox_temp->isChecked()) {
        mode += Lighting::ModeTemp;
        m_modeText += QStringLiteral("+ TempC");
        m_illumControl = 0;
    } else if (checkBox_lllumination->isChecked()) {
        mode += Lighting::ModeIllum;
        m_modeText += QStringLiteral("+ illC");
        m_illumControl = 1;
    }

    m_valueText = lineEdit_temp->text();
    // The record holds Celsius whatever unit is on screen, so a Fahrenheit entry is converted back
    // here, and the mode remembers which unit to show next time.
    if (comboBox_temp->currentIndex() == 1) {
        mode += Lighting::ModeFahrenheit;
        m_cfg.protectTemp = Lighting::fahrenheitToCelsius(numberOf(m_valueText));
    } else {
        m_cfg.protectTemp = numberOf(m_valueText);
    }
    m_valueText = lineEdit_lllumination->text();
    m_cfg.illumSet = numberOf(m_valueText);

    m_cfg.mode = mode;
    m_cfg.gearA = m_gearA;
    m_cfg.gearB = m_gearB;
    m_cfg.gearC = m_gearC;
    m_cfg.gearD = m_gearD;

    m_controlName = lineEdit_CName->text();
    Lighting::encodeName(m_cfg.name, m_controlName);

    // Hours up to 23 and minutes up to 59 fit in int8_t. The record takes no seconds from these
    // editors.
    m_cfg.closeHour = int8_t(timeEdit_Close->time().hour());
    m_cfg.closeMinute = int8_t(timeEdit_Close->time().minute());
    m_cfg.openHour = int8_t(timeEdit_Open->time().hour());
    m_cfg.openMinute = int8_t(timeEdit_Open->time().minute());

    m_systemTime = dateTimeEdit_system->dateTime();
    // An untouched clock keeps the offset it was loaded with.
    if (m_systemTime != m_loadedSystemTime)
        m_timeOffset = Lighting::clockOffset(m_systemTime);
    // Accepting comes last, because it ends the dialog and the caller then reads m_cfg and
    // m_timeOffset.
    accept();
}

// Shows the gear members and the control name. A name in the record wins; when its first character
// is zero, the name the caller put in m_controlName is shown instead.
void CLightControlDialog::setPower()
{
    lineEdit_A->setText(QStringLiteral("%1").arg(m_gearA));
    lineEdit_B->setText(QStringLiteral("%1").arg(m_gearB));
    lineEdit_C->setText(QStringLiteral("%1").arg(m_gearC));
    lineEdit_D->setText(QStringLiteral("%1").arg(m_gearD));
    if (m_cfg.name[0] != 0)
        lineEdit_CName->setText(Lighting::decodeName(m_cfg.name));
    else
        lineEdit_CName->setText(m_controlName);
}

// Fills only the gear members; setBtnClicked copies them into the record afterwards.
void CLightControlDialog::getPower()
{
    m_gearA = numberOf(lineEdit_A->text());
    m_gearB = numberOf(lineEdit_B->text());
    m_gearC = numberOf(lineEdit_C->text());
    m_gearD = numberOf(lineEdit_D->text());
}

void CLightControlDialog::tempModeChanged(int index)
{
    // The flag and the unit label are updated before the early return, so they follow the
    // selection during a load as well; only the number is left alone then.
    m_fahrenheit = index != 0 ? 1 : 0;
    label_temp->setText(index != 0 ? QStringLiteral("F") : QStringLiteral("C"));
    if (m_loadingUnit)
        return;
    // The number on screen is still in the previous unit at this point, so the new index decides
    // the direction: switching to index 1 treats it as Celsius, switching to 0 as Fahrenheit.
    const int value = numberOf(lineEdit_temp->text());
    const int converted = index != 0 ? Lighting::celsiusToFahrenheit(value) : Lighting::fahrenheitToCelsius(value);
    lineEdit_temp->setText(QString::number(converted));
}

void CLightControlDialog::tempControlModelChange(int index)
{
    // A model the list cannot show (-1) leaves the record's value.
    if (index >= 0)
        m_cfg.tempModel = index;
}

void CLightControlDialog::lightControlModelChange(int index)
{
    // As with the temperature model, -1 means no selection and must not overwrite the stored
    // number.
    if (index >= 0)
        m_cfg.illumModel = index;
}

// Remote and time control exclude each other and one of them is always on: clearing this box
// checks the other one.
void CLightControlDialog::checkBtnRemoteClicked()
{
    checkBox_time->setChecked(!checkBox_remote->isChecked());
}

void CLightControlDialog::checkBtnTimeClicked()
{
    checkBox_remote->setChecked(!checkBox_time->isChecked());
}

// Unlike the remote and time pair, temperature and illumination control may both be off. The box
// just clicked wins, and the other is cleared only when both would be on.
void CLightControlDialog::checkBtnTempClicked()
{
    if (checkBox_temp->isChecked() && checkBox_lllumination->isChecked())
        checkBox_lllumination->setChecked(false);
}

void CLightControlDialog::checkBtnLlluminationClicked()
{
    if (checkBox_temp->isChecked() && checkBox_lllumination->isChecked())
        checkBox_temp->setChecked(false);
}

// The signal behind this also fires when setPower changes the text, so the heading follows a
// loaded name as well as typing.
void CLightControlDialog::OnControlNameChange()
{
    label_Set->setText(lineEdit_CName->text() + tr("parameter settings"));
}

// Once a record is loaded, moving the editor to the current time makes it differ from
// m_loadedSystemTime, so a save then computes a new offset instead of keeping the loaded one.
void CLightControlDialog::updateTime()
{
    dateTimeEdit_system->setDateTime(Lighting::now());
}

void CLightControlDialog::showEvent(QShowEvent *event)
{
    CBoxDialog::showEvent(event);
}
