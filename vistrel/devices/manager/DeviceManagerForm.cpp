/*
 * Builds the widgets of a device page in code and gives them their source texts. Small helpers
 * create buttons, labels and tables with a parent and an object name; setupUi places them in grids
 * nested in one outer grid and ends with retranslateUi, which fills in the texts. The results stay
 * in the struct's pointers for later use. Qt's parent ownership frees the widgets with the page,
 * so nothing is deleted here. setupUi has to run before retranslateUi, which uses the pointers
 * unchecked.
 */
#include "DeviceManagerForm.h"

#include "ui/CLoadingTableView.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QPushButton *formButton(QWidget *page, const char *name)
{
    auto *button = new QPushButton(page);
    button->setObjectName(QLatin1String(name));
    return button;
}

QLabel *formLabel(QWidget *page, const char *name)
{
    auto *label = new QLabel(page);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Sets up both tables alike: the operator picks one whole row at a time and cannot edit cells in
// place. NoContextMenu hands a right click on to the parent widget.
CLoadingTableView *formTable(QWidget *page, const char *name)
{
    auto *table = new CLoadingTableView(page, 0, true);
    table->setObjectName(QLatin1String(name));
    table->setContextMenuPolicy(Qt::NoContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setDefaultSectionSize(10);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(22);
    return table;
}

// Takes up the spare width at the end of a row, which keeps the widgets before it packed to the
// left. Each call makes a new item because the layout that receives it owns and deletes it.
QSpacerItem *stretch()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Meant for one call on a page that has no layout yet: Qt refuses a second layout on the same
// widget, and a second call would overwrite the pointers to the first set of widgets.
void DeviceManagerForm::setupUi(QWidget *page)
{
    page->resize(1016, 650);
    page->setStyleSheet(QString());

    // Constructed with the page, so it becomes the page's layout. The inner grids have no parent
    // at first and are taken over by addLayout.
    gridLayout_5 = new QGridLayout(page);
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));
    gridLayout_5->setSpacing(10);
    gridLayout_5->setContentsMargins(10, 10, 10, 10);

    gridLayout_4 = new QGridLayout;
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    labelOnlineDevices = formLabel(page, "labelOnlineDevices");
    labelOnlineDevicesNum = formLabel(page, "labelOnlineDevicesNum");
    labelOnlineDevicesNum->setLineWidth(0);
    gridLayout_4->addWidget(labelOnlineDevices, 0, 0);
    gridLayout_4->addWidget(labelOnlineDevicesNum, 0, 1);
    gridLayout_4->addItem(stretch(), 0, 2);
    gridLayout_5->addLayout(gridLayout_4, 0, 0);

    searchedDevices = formTable(page, "searchedDevices");
    gridLayout_5->addWidget(searchedDevices, 1, 0);

    checkBoxShowAddedDevices = new QCheckBox(page);
    checkBoxShowAddedDevices->setObjectName(QStringLiteral("checkBoxShowAddedDevices"));
    gridLayout_5->addWidget(checkBoxShowAddedDevices, 2, 0);

    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(20);
    // -1 leaves a margin at Qt's default; only the bottom one is set, to hold 20 pixels between
    // these buttons and the counts below.
    gridLayout->setContentsMargins(-1, -1, -1, 20);
    ReSearchBtn = formButton(page, "ReSearchBtn");
    pushButtonipv6Search = formButton(page, "pushButtonipv6Search");
    AddBtn = formButton(page, "AddBtn");
    CloudAddBtn = formButton(page, "CloudAddBtn");
    RefreshBtn = formButton(page, "RefreshBtn");
    btnModifyIP = formButton(page, "btnModifyIP");
    int column = 0;
    // The list order is the order on screen. The six buttons take columns 0 to 5, which leaves
    // column at 6 for the stretch.
    for (QPushButton *button : { ReSearchBtn, pushButtonipv6Search, AddBtn, CloudAddBtn, RefreshBtn, btnModifyIP })
        gridLayout->addWidget(button, 0, column++);
    gridLayout->addItem(stretch(), 0, column);
    gridLayout_5->addLayout(gridLayout, 3, 0);

    gridLayout_2 = new QGridLayout;
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    labelAllDevices = formLabel(page, "labelAllDevices");
    labelAllDevicesNum = formLabel(page, "labelAllDevicesNum");
    labelOnline = formLabel(page, "labelOnline");
    labelOnlineNum = formLabel(page, "labelOnlineNum");
    gridLayout_2->addWidget(labelAllDevices, 0, 0);
    gridLayout_2->addWidget(labelAllDevicesNum, 0, 1);
    gridLayout_2->addItem(new QSpacerItem(48, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    gridLayout_2->addWidget(labelOnline, 0, 3);
    gridLayout_2->addWidget(labelOnlineNum, 0, 4);
    gridLayout_2->addItem(stretch(), 0, 5);
    gridLayout_5->addLayout(gridLayout_2, 4, 0);

    ExistingDevices = formTable(page, "ExistingDevices");
    gridLayout_5->addWidget(ExistingDevices, 5, 0);

    checkBoxAutoModIP = new QCheckBox(page);
    checkBoxAutoModIP->setObjectName(QStringLiteral("checkBoxAutoModIP"));
    gridLayout_5->addWidget(checkBoxAutoModIP, 6, 0);

    gridLayout_3 = new QGridLayout;
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setHorizontalSpacing(20);
    AddManualBtn = formButton(page, "AddManualBtn");
    AddGroupBtn = formButton(page, "AddGroupBtn");
    RemoveBtn = formButton(page, "RemoveBtn");
    BackupBtn = formButton(page, "BackupBtn");
    ImportBtn = formButton(page, "ImportBtn");
    RetrievePswBtn = formButton(page, "RetrievePswBtn");
    // Starts again at 0 because this row has a grid of its own; otherwise its buttons would begin
    // in column 6.
    column = 0;
    for (QPushButton *button : { AddManualBtn, AddGroupBtn, RemoveBtn, BackupBtn, ImportBtn, RetrievePswBtn })
        gridLayout_3->addWidget(button, 0, column++);
    gridLayout_3->addItem(stretch(), 0, column);
    gridLayout_5->addLayout(gridLayout_3, 7, 0);

    retranslateUi(page);
}

void DeviceManagerForm::retranslateUi(QWidget *page)
{
    // The first argument is the context under which translations are looked up, so it has to match
    // the translation files and not this struct's name.
    page->setWindowTitle(QCoreApplication::translate("DeviceManagerWidget", "Device Manage"));
    labelOnlineDevices->setText(QCoreApplication::translate("DeviceManagerWidget", "Online Devices:"));
    // The three number labels go back to 0 on each call, so a caller that runs this again for a
    // new language has to fill in the counts afterwards.
    labelOnlineDevicesNum->setText(QStringLiteral("0"));
    checkBoxShowAddedDevices->setText(
        QCoreApplication::translate("DeviceManagerWidget", "Show the devices had been added"));
    ReSearchBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "IPV4 Search"));
    pushButtonipv6Search->setText(QCoreApplication::translate("DeviceManagerWidget", "IPV6 Search"));
    AddBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Add"));
    AddBtn->setToolTip(QString());
    CloudAddBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Cloud Add"));
    RefreshBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Refresh Signal"));
    btnModifyIP->setText(QCoreApplication::translate("DeviceManagerWidget", "ModifyIP"));
    labelAllDevices->setText(QCoreApplication::translate("DeviceManagerWidget", "All Devices:"));
    labelAllDevicesNum->setText(QStringLiteral("0"));
    labelOnline->setText(QCoreApplication::translate("DeviceManagerWidget", "Online:"));
    labelOnlineNum->setText(QStringLiteral("0"));
    checkBoxAutoModIP->setText(
        QCoreApplication::translate("DeviceManagerWidget", "In order to login device,modify ip automatically"));
    AddManualBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Manual Add"));
    AddGroupBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Add Group"));
    RemoveBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Remove"));
    RemoveBtn->setToolTip(QString());
    BackupBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "BackUp"));
    ImportBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Import"));
    RetrievePswBtn->setText(QCoreApplication::translate("DeviceManagerWidget", "Retrieve Psw"));
}
