/*
 * Creates the controls of a detection page and lays them out in a six-column grid, in one of two
 * shapes chosen by a flag. Widgets the caller needs directly come back as pointers in the returned
 * form; the others are reachable through their object names. The page is the parent of every
 * widget and so owns them, while the form merely points at them. A single row counter runs from
 * top to bottom, so the order of the statements is the order on screen. The page must not have a
 * layout yet, because the grid is installed on it.
 */
#include "HumanDetectForm.h"

#include "SmartFormKit.h"
#include "devconfig/kit/CConfigPageBase.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/ScaledPixels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>

// Turns a stored level of 1 to 6 into a combo index: 1 gives 0 (Lowest) and 6 gives 5 (Highest).
// Anything else, such as 0 or 7, gives -1, which a QComboBox shows as no selection.
int sensitivityIndex(int stored)
{
    return stored >= 1 && stored <= 6 ? stored - 1 : -1;
}

HumanDetectForm buildHumanDetectForm(CConfigPageBase *page, bool vehicleShape)
{
    // The run-time class name serves as translation context, so each page class finds the texts
    // under its own name. A class without Q_OBJECT would report its nearest base that has it.
    const char *context = page->metaObject()->className();
    auto tr = [context](const char *text) { return QCoreApplication::translate(context, text); };
    HumanDetectForm form;

    auto label = [page](const char *name, const QString &text) { return SmartFormKit::caption(page, name, text); };
    auto small = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QString::fromLatin1(name));
        l->setFixedHeight(scaledPixels(22));
        return l;
    };
    auto combo = [page](const char *name, int width) { return SmartFormKit::combo(page, name, width); };
    auto edit = [&](const char *name) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(scaledPixels(80), scaledPixels(22));
        // Removes the right-click menu of the field; keyboard shortcuts such as paste still work,
        // so the validator remains necessary.
        e->setContextMenuPolicy(Qt::NoContextMenu);
        return e;
    };
    auto group = [&](const char *name) {
        auto *g = new CCheckGroupWidget(page);
        g->setObjectName(QString::fromLatin1(name));
        return g;
    };
    // Packs widgets to the left at their own size, with the expanding spacer taking the remaining
    // width. The layout has no parent until addLayout gives it to the grid.
    auto line = [&](std::initializer_list<QWidget *> widgets) {
        auto *l = new QHBoxLayout();
        l->setSpacing(scaledPixels(15));
        for (QWidget *w : widgets)
            l->addWidget(w);
        l->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        return l;
    };

    auto *grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(scaledPixels(40), scaledPixels(20), scaledPixels(40), scaledPixels(20));
    grid->setHorizontalSpacing(scaledPixels(15));
    grid->setVerticalSpacing(scaledPixels(8));
    int row = 0;

    // In each caption and field pair the caption uses row and the field row++, so both land on the
    // same line and the counter then points to the next free one.
    form.channel = combo("comboBoxCho", 80);
    grid->addWidget(label("label", tr("Channel")), row, 0);
    grid->addWidget(form.channel, row++, 1, Qt::AlignLeft);

    form.enable = new QCheckBox(tr("Enable"), page);
    form.enable->setObjectName(QStringLiteral("checkBoxEnable"));
    form.enable->setFixedHeight(scaledPixels(22));
    grid->addWidget(form.enable, row++, 0, 1, 2);

    form.sensitivityLabel = label("labelSensitive", tr("Sensitivity"));
    form.sensitivity = combo("comboBoxSensitivity", 130);
    // The order must match sensitivityIndex, which maps stored levels to positions in this list.
    form.sensitivity->addItems(
        { tr("Lowest"), tr("Lower"), tr("Middle"), tr("Higher"), tr("Very High"), tr("Highest") });
    grid->addWidget(form.sensitivityLabel, row, 0);
    grid->addWidget(form.sensitivity, row++, 1, Qt::AlignLeft);

    auto *period = new QToolButton(page);
    period->setObjectName(QStringLiteral("toolButtonPeriodSetting"));
    period->setText(tr("Setting"));
    period->setFixedSize(scaledPixels(75), scaledPixels(25));
    form.alarmLights = new QCheckBox(tr("AlarmLights"), page);
    form.alarmLights->setObjectName(QStringLiteral("checkBoxAlarmLights"));
    grid->addWidget(label("label_2", tr("Period")), row, 0);
    grid->addLayout(line({ period, form.alarmLights }), row++, 1, 1, 5);

    form.wanderingTime = new QSpinBox(page);
    form.wanderingTime->setObjectName(QStringLiteral("spinBoxWanderingTime"));
    form.wanderingTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A QSpinBox pulls values set from code into its range too: 0 would show as 1 and 60 as 50.
    form.wanderingTime->setRange(1, 50);
    form.wanderingTime->setFixedSize(scaledPixels(80), scaledPixels(22));
    grid->addWidget(label("label_3", tr("Wanderingtime")), row, 0);
    grid->addLayout(line({ form.wanderingTime, small("label_7", tr("Seconds")) }), row++, 1, 1, 5);

    form.interval = edit("lineEditInterval");
    // The validator limits typing, not setText, and the field can still be left empty, so whoever
    // reads the text has to cope with that.
    form.interval->setValidator(new QIntValidator(0, 600, form.interval));
    grid->addWidget(label("label_4", tr("Interval")), row, 0);
    grid->addLayout(line({ form.interval, small("label_5", tr("Seconds")) }), row++, 1, 1, 5);

    grid->addWidget(label("labelAlarmOut", tr("AlarmOut")), row, 0);
    // The four check groups are created without any boxes here and are not part of the returned
    // form; they have to be found by object name.
    grid->addWidget(group("alarmOutFrame"), row++, 1, 1, 5);
    grid->addWidget(label("labelDelayAlarmOut", tr("Delay")), row, 0);
    grid->addLayout(
        line({ edit("lineEditAlarmOutDelay"), small("labelSecondsAlarmOut", tr("Seconds")) }), row++, 1, 1, 5);
    grid->addWidget(label("labelRecord", tr("Record")), row, 0);
    grid->addWidget(group("recordFrame"), row++, 1, 1, 5);
    grid->addWidget(label("labelDelayRecord", tr("Delay")), row, 0);
    grid->addLayout(line({ edit("lineEditRecordDelay"), small("labelSecondsRecord", tr("Seconds")) }), row++, 1, 1, 5);
    grid->addWidget(label("labelSnapshot", tr("Snapshot")), row, 0);
    grid->addWidget(group("snapFrame"), row++, 1, 1, 5);
    grid->addWidget(label("labelTour", tr("Tour")), row, 0);
    grid->addWidget(group("tourFrame"), row++, 1, 1, 5);
    grid->addWidget(label("labelPTZLink", tr("PTZ Activation")), row, 0);
    grid->addLayout(line({ combo("comboBoxPTZActivitionChannel", 200), combo("comboBoxPTZActionOpr", 100),
                        edit("lineEditPTZActivitionParam") }),
        row++, 1, 1, 5);

    // Two rows of three switches: caption and combo each.
    struct Flag
    {
        const char *label;
        const char *text;
        const char *combo;
    };
    // The position in the table decides the place in the grid. The texts are also translation
    // keys, so rewording one loses its translation until the catalogue follows.
    const Flag humanFlags[] = {
        { "labelShowMessage", "Show Message", "comboBoxShowMessage" },
        { "labelSendEmail", "Send Email", "comboBoxSendEmail" },
        { "labelWriteLog", "Write Log", "comboBoxWriteLog" },
        { "labelFTP", "FTP", "comboBoxFTP" },
        { "labelPMS", "Phone Report", "comboBoxPhoneReport" },
        { "labelAlarmSound", "Alarm Sound", "comboBoxAlarmSound" },
    };
    const Flag shapeFlags[] = {
        { "labelShowMessage", "Show Message", "comboBoxShowMessage" },
        { "labelSendEmail", "Send Email", "comboBoxSendEmail" },
        { "labelWriteLog", "Write Log", "comboBoxWriteLog" },
        { "labelBuzzer", "Buzzer", "comboBoxBuzzer" },
        { "labelFTP", "FTP", "comboBoxFTP" },
        { "labelPMS", "Phone Report", "comboBoxPhoneReport" },
    };
    // Both tables must keep six entries, as the loop below counts to six for either.
    const Flag *flags = vehicleShape ? shapeFlags : humanFlags;
    for (int i = 0; i < 6; ++i) {
        // Each switch takes two columns: i = 4 gives 4 % 3 = 1, so its caption is in column 2 and
        // its combo in column 3. The row advances after i = 2 and i = 5, which leaves it on a free
        // line when the loop ends.
        const int column = (i % 3) * 2;
        QLabel *caption = label(flags[i].label, tr(flags[i].text));
        QComboBox *box = combo(flags[i].combo, 130);
        grid->addWidget(caption, row, column);
        grid->addWidget(box, row, column + 1, Qt::AlignLeft);
        if (i % 3 == 2)
            ++row;
        // Index 3 is the buzzer in shapeFlags and must follow it if that table is reordered. In
        // the other table index 3 is FTP, so the buzzer pointers are not assigned for that shape.
        if (vehicleShape && i == 3) {
            form.buzzerLabel = caption;
            form.buzzer = box;
        }
    }

    // Only the shape with the alarm sound switch gets this row; for the other one, looking up
    // these names on the page finds nothing.
    if (!vehicleShape) {
        auto *setSound = new QPushButton(tr("Setting"), page);
        setSound->setObjectName(QStringLiteral("btnSetSound"));
        setSound->setFixedSize(scaledPixels(75), scaledPixels(25));
        grid->addWidget(label("labelSoundPlayType", tr("SoundPlayType")), row, 0);
        grid->addLayout(line({ combo("comboBoxSoundPlayType", 130), setSound }), row++, 1, 1, 5);
    }

    // This stretching row absorbs spare height, keeping the rows above together and the buttons at
    // the bottom.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row++, 0);
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(tr(text), page);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(scaledPixels(75), scaledPixels(25));
        return b;
    };
    form.apply = button("btnApply", "Apply");
    form.ok = button("btnOK", "OK");
    form.cancel = button("btnCancel", "Cancel");
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(scaledPixels(15));
    buttons->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(form.apply);
    buttons->addWidget(form.ok);
    buttons->addWidget(form.cancel);
    grid->addLayout(buttons, row, 0, 1, 6);
    // The last column takes the spare width, so captions and fields stay at the left when the page
    // grows.
    grid->setColumnStretch(5, 1);

    // Replaces the names given at creation, so a lookup of btnOK no longer succeeds and the shared
    // name cannot tell the three apart. Callers have to use the pointers in the form.
    for (QPushButton *b : { form.apply, form.ok, form.cancel })
        b->setObjectName(QStringLiteral("CommonToolButton"));
    return form;
}
