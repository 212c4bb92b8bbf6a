/*
 * Shows the recording disks and recording settings in a form and writes them to the configuration.
 * Each show runs loadDisks, which fills m_disks, and then loadSettings, which builds one table row
 * per usable disk and ticks those named in the settings. The ticks live only in the table model:
 * onBtnSave checks the boxes, reads the ticks back through selectedDisks and then writes all keys
 * together. Sizes are whole GB throughout, so a disk below 1 GB counts as having no space.
 */
#include "CSkedraDiskSetWidget.h"

#include "core/CMainIni.h"
#include "platform/CVolumeList.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStringList>
#include <QTableView>
#include <QToolButton>

namespace {

// Bytes shifted right by 30 give units of 1,073,741,824 bytes: 500,000,000,000 bytes become 465.
const int kGiBShift = 30;

QStandardItem *centredItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

} // namespace

CSkedraDiskSetWidget::CSkedraDiskSetWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    applySizes();
    m_diskModel = new QStandardItemModel(0, 6, this);
    m_diskModel->setHorizontalHeaderLabels({ QString(), tr("Disk No."), tr("Total Capacity(GB)"),
        tr("Used Capacity(GB)"), tr("Remaining Capacity(GB)"), tr("Remaining Percentage(%)") });
    tableViewDisk->setModel(m_diskModel);
    // One width for each of the model's six columns. They are set after setModel, because before
    // it the header has no sections to size.
    const int widths[] = { 50, 100, 200, 200, 200, 180 };
    for (int column = 0; column < 6; ++column)
        tableViewDisk->setColumnWidth(column, scaledPixels(widths[column]));
    tableViewDisk->horizontalHeader()->setStretchLastSection(true);
    tableViewDisk->verticalHeader()->hide();
    tableViewDisk->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableViewDisk->setSelectionMode(QAbstractItemView::SingleSelection);
    tableViewDisk->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableViewDisk->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    tableViewDisk->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    toolButtonOK->setObjectName(QStringLiteral("CommonToolButton"));
    connect(toolButtonOK, &QToolButton::clicked, this, &CSkedraDiskSetWidget::onBtnSave);
}

void CSkedraDiskSetWidget::setupUi()
{
    resize(1028, 560);
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(10);

    auto *top = new QGridLayout;
    top->setSpacing(6);
    auto newLabel = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto newSpin = [this](const char *name) {
        auto *box = new QSpinBox(this);
        box->setObjectName(QLatin1String(name));
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return box;
    };
    auto spacer = [] { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };
    labelDiskReserveSpace = newLabel("labelDiskReserveSpace");
    lineEditDiskReserveSpace = newSpin("lineEditDiskReserveSpace");
    lineEditDiskReserveSpace->setRange(0, 500);
    label = newLabel("label");
    label_5 = newLabel("label_5");
    labelPackageTime = newLabel("labelPackageTime");
    lineEditPackageTime = newSpin("lineEditPackageTime");
    lineEditPackageTime->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lineEditPackageTime->setMinimumWidth(60);
    label_2 = newLabel("label_2");
    label_4 = newLabel("label_4");
    checkBoxOverwrite = new QCheckBox(this);
    checkBoxOverwrite->setObjectName(QStringLiteral("checkBoxOverwrite"));
    labelAlarmRecordTime = newLabel("labelAlarmRecordTime");
    lineEditAlarmRecordTime = newSpin("lineEditAlarmRecordTime");
    lineEditAlarmRecordTime->setMinimumWidth(40);
    labelTme = newLabel("labelTme");
    label_3 = newLabel("label_3");
    top->addWidget(labelDiskReserveSpace, 0, 0);
    top->addWidget(lineEditDiskReserveSpace, 0, 1);
    top->addWidget(label, 0, 2);
    top->addWidget(label_5, 0, 3);
    top->addItem(spacer(), 0, 4);
    top->addWidget(labelPackageTime, 0, 5);
    top->addWidget(lineEditPackageTime, 0, 6);
    top->addWidget(label_2, 0, 7);
    top->addWidget(label_4, 0, 8);
    top->addItem(spacer(), 0, 9);
    top->addWidget(checkBoxOverwrite, 0, 10);
    top->addItem(spacer(), 0, 11);
    top->addWidget(labelAlarmRecordTime, 0, 12);
    top->addWidget(lineEditAlarmRecordTime, 0, 13);
    top->addWidget(labelTme, 0, 14);
    top->addWidget(label_3, 0, 15);
    outer->addLayout(top, 0, 0);

    tableViewDisk = new QTableView(this);
    tableViewDisk->setObjectName(QStringLiteral("tableViewDisk"));
    outer->addWidget(tableViewDisk, 1, 0);

    auto *bottom = new QGridLayout;
    bottom->setSpacing(6);
    toolButtonOK = new QToolButton(this);
    toolButtonOK->setObjectName(QStringLiteral("toolButtonOK"));
    toolButtonOK->setMinimumSize(75, 30);
    bottom->addItem(spacer(), 0, 0);
    bottom->addWidget(toolButtonOK, 0, 1);
    bottom->addItem(spacer(), 0, 2);
    outer->addLayout(bottom, 2, 0);
    retranslateUi();
}

// The limits in these texts repeat those in setupUi, loadSettings and onBtnSave; a changed limit
// has to be changed in each.
void CSkedraDiskSetWidget::retranslateUi()
{
    labelDiskReserveSpace->setText(tr("Disk Reserve Space:"));
    label->setText(tr("GB"));
    label_5->setText(QStringLiteral("(0~500)"));
    labelPackageTime->setText(tr("File Packet Time:"));
    label_2->setText(tr("Min"));
    label_4->setText(QStringLiteral("(10~60)"));
    checkBoxOverwrite->setText(tr("Overwrite"));
    labelAlarmRecordTime->setText(tr("Alarm Record Time"));
    labelTme->setText(tr("s"));
    label_3->setText(QStringLiteral("(10~120)"));
    toolButtonOK->setText(tr("OK"));
}

// setFixedSize replaces the minimum sizes from setupUi, so this has to run after it: the button's
// minimum height of 30 gives way to a scaled 25.
void CSkedraDiskSetWidget::applySizes()
{
    lineEditDiskReserveSpace->setFixedSize(scaledPixels(35), scaledPixels(25));
    lineEditPackageTime->setFixedSize(scaledPixels(60), scaledPixels(25));
    checkBoxOverwrite->setFixedSize(scaledPixels(100), scaledPixels(25));
    lineEditAlarmRecordTime->setFixedSize(scaledPixels(40), scaledPixels(25));
    toolButtonOK->setFixedSize(scaledPixels(75), scaledPixels(25));
}

void CSkedraDiskSetWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The rows loadSettings adds come from m_disks, so the disks must be read first.
    loadDisks();
    loadSettings();
}

void CSkedraDiskSetWidget::loadDisks()
{
    m_disks.clear();
    for (const CVolumeList::Volume &volume : CVolumeList::recordingVolumes()) {
        SkedraDiskInfo disk;
        disk.path = volume.rootPath;
        disk.systemDisk = volume.system;
        // Three zeros mark a disk whose space cannot be read: loadSettings skips it, and in
        // onBtnSave it never has more than the reserve.
        if (!getDiskSpace(disk.path, &disk.total, &disk.used, &disk.free))
            disk.total = disk.used = disk.free = 0;
        m_disks.append(disk);
    }
}

// Leaves the outputs alone when it returns false. Each value is rounded down by itself, so used
// and free can add up to less than the total: 10 GB with 4.5 free gives 10, 5 and 4.
bool CSkedraDiskSetWidget::getDiskSpace(const QString &path, int *total, int *used, int *free)
{
    qint64 freeBytes = -1;
    qint64 totalBytes = -1;
    if (!CVolumeList::space(path, &freeBytes, &totalBytes) || totalBytes < 0)
        return false;
    *total = int(totalBytes >> kGiBShift);
    *used = int((totalBytes - freeBytes) >> kGiBShift);
    *free = int(freeBytes >> kGiBShift);
    return true;
}

// Removes the rows only; clear() on the model would take the column headings with it.
void CSkedraDiskSetWidget::clearRows()
{
    m_diskModel->removeRows(0, m_diskModel->rowCount());
}

// Compares whole entries exactly, so the setting has to hold the path just as selectedDisks writes
// it from the table.
bool CSkedraDiskSetWidget::isDiskSelected(const QString &path)
{
    const QStringList chosen = CMainIni::getDiskNo().split(QLatin1Char(','));
    return chosen.contains(path);
}

void CSkedraDiskSetWidget::loadSettings()
{
    clearRows();
    lineEditDiskReserveSpace->setValue(CMainIni::getDiskReserveSpace());
    lineEditPackageTime->setRange(10, 60);
    lineEditPackageTime->setValue(CMainIni::getFilePacketTime());
    checkBoxOverwrite->setChecked(CMainIni::getOverWrite());
    // The range has to come before the value: a new spin box stops at 99 and would cut a stored
    // 120.
    lineEditAlarmRecordTime->setRange(10, 120);
    lineEditAlarmRecordTime->setValue(CMainIni::getAlarmRecordDelayTime());
    for (const SkedraDiskInfo &disk : qAsConst(m_disks)) {
        // Also keeps the percentage below from dividing by zero.
        if (disk.total == 0)
            continue;
        auto *check = centredItem(QString());
        check->setCheckable(true);
        check->setCheckState(Qt::Unchecked);
        // The box stays empty and cannot be ticked, even if the settings name this disk, so
        // selectedDisks needs no check for it.
        if (disk.systemDisk)
            check->setEnabled(false);
        else if (isDiskSelected(disk.path))
            check->setCheckState(Qt::Checked);
        // The percentage comes from the rounded sizes: 123 free of 465 gives 12300 / 465 = 26.
        // Widening to 64 bits first keeps the product from overflowing on very large disks.
        m_diskModel->appendRow({ check, centredItem(disk.path), centredItem(QString::number(disk.total)),
            centredItem(QString::number(disk.used)), centredItem(QString::number(disk.free)),
            centredItem(QString::number(qint64(disk.free) * 100 / disk.total)) });
    }
}

// Column 1 holds the path unchanged, which is what isDiskSelected looks for at the next show. With
// no tick the result is empty, and onBtnSave stores that.
QString CSkedraDiskSetWidget::selectedDisks() const
{
    QStringList chosen;
    for (int row = 0; row < m_diskModel->rowCount(); ++row) {
        if (m_diskModel->item(row, 0)->checkState() == Qt::Checked)
            chosen.append(m_diskModel->item(row, 1)->text());
    }
    return chosen.join(QLatin1Char(','));
}

// Each refusal returns before the first key is written, so a refused save changes no setting. The
// limits themselves, such as 10 and 60, are accepted.
void CSkedraDiskSetWidget::onBtnSave()
{
    const int packetTime = lineEditPackageTime->value();
    if (packetTime < 10 || packetTime > 60) {
        showFancyMessage(tr("The packet time must be more than 10 and less than 60 minutes"));
        return;
    }
    const int alarmTime = lineEditAlarmRecordTime->value();
    if (alarmTime < 10 || alarmTime > 120) {
        showFancyMessage(tr("The alarm record delay time must be more than 10 and less than 120 seconds"));
        return;
    }
    const int reserve = lineEditDiskReserveSpace->value();
    // Counts every disk read at the last show, ticked or not, and asks only if none has more free
    // than the reserve: with a reserve of 100, a disk with exactly 100 free does not help. Without
    // disks it asks as well.
    bool roomSomewhere = false;
    for (const SkedraDiskInfo &disk : qAsConst(m_disks))
        roomSomewhere = roomSomewhere || disk.free > reserve;
    if (!roomSomewhere
        && CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
               tr("The space is more than every disk space!Sure to Save?"), tr("Yes"), tr("No"))
            != 0)
        return;
    CMainIni::setDiskReserveSpace(reserve);
    CMainIni::setFilePacketTime(packetTime);
    CMainIni::setOverWrite(checkBoxOverwrite->checkState() != Qt::Unchecked);
    CMainIni::setAlarmRecordDelayTime(alarmTime);
    CMainIni::setDiskNo(selectedDisks());
    showFancyMessage(tr("Save Success"));
}
