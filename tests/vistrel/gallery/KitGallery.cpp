// Shows the widget kit in the default skin at one interface scale and saves
// what each part looks like, for checking the kit by eye (run under Xvfb for
// real windows; the scale is 1 + 0.25 x level):
//
//     xvfb-run -s "-screen 0 2880x1800x24" vistrel_kit_gallery <output folder> [zoom level]
#include "GalleryHome.h"
#include "core/CMainIni.h"
#include "ui/CArrowWidget.h"
#include "ui/CCheckGroupWidget.h"
#include "ui/CDialogTitle.h"
#include "ui/CDialogWidget.h"
#include "ui/CDrawerBox.h"
#include "ui/CFancyDialog.h"
#include "ui/CFramelessWidget.h"
#include "ui/CItemOperationWidget.h"
#include "ui/CLoadingTableView.h"
#include "ui/CLoadingWidget.h"
#include "ui/CMyFilterTreeView.h"
#include "ui/CMyIpAddrEdit.h"
#include "ui/CMyListView.h"
#include "ui/CSkinManager.h"
#include "ui/CSliderWithLabel.h"
#include "ui/CWaitingWidget.h"
#include "ui/CWindow.h"
#include "ui/FancyActionBar.h"
#include "ui/FilterWidget.h"
#include "ui/FlowLayout.h"
#include "ui/IconButton.h"
#include "ui/StyleHelper.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Caption and box of each cell in the order cell() made them. main() walks the list once the sheet
// is laid out and uses the index as a file name prefix. The pointers own nothing: each box belongs
// to the sheet as soon as the grid takes it in, so the list must not be read after the sheet is
// gone.
QList<QPair<QString, QWidget *>> g_cells;

// A captioned cell of the sheet; each is also saved on its own.
QWidget *cell(const QString &caption, QWidget *content)
{
    // Built without a parent, so the caller must put the box into a layout, which then owns it
    // together with its label and content.
    auto *box = new QWidget;
    g_cells.append({ caption, box });
    box->setObjectName("ButtonPannel");
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(px(8), px(6), px(8), px(8));
    layout->setSpacing(px(6));
    auto *title = new QLabel(caption);
    title->setObjectName("ButtonPannelTip");
    layout->addWidget(title);
    // The stretch of 1 gives the content all spare height, while the caption keeps its own.
    layout->addWidget(content, 1);
    return box;
}

// Sample rows for both table cells. The parent owns the model. The Operation column stays empty so
// that main() can lay a widget over it.
QStandardItemModel *deviceModel(QObject *parent)
{
    auto *model = new QStandardItemModel(0, 5, parent);
    model->setHorizontalHeaderLabels({ "", "Name", "IP Address", "Status", "Operation" });
    const char *names[] = { "Front door", "Parking", "Lobby", "Warehouse", "Gate", "Roof" };
    for (int i = 0; i < 6; ++i) {
        QList<QStandardItem *> row;
        auto *check = new QStandardItem;
        check->setCheckable(true);
        // Odd rows are ticked, so Parking, Warehouse and Roof are checked and the other three are
        // not, and both looks show in one shot. The same index gives addresses ending in 100 to
        // 105, and row 3, Warehouse, is the one offline.
        check->setCheckState(i % 2 ? Qt::Checked : Qt::Unchecked);
        row << check << new QStandardItem(names[i]) << new QStandardItem(QString("192.168.1.%1").arg(100 + i))
            << new QStandardItem(i == 3 ? "Offline" : "Online") << new QStandardItem;
        model->appendRow(row);
    }
    return model;
}

// Two groups of three cameras, owned by the parent. Only the cameras are checkable, and the middle
// one of each group is ticked: Camera 1-2 and Camera 2-2.
QStandardItemModel *treeModel(QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    const char *groups[] = { "Default group", "Warehouse" };
    for (int g = 0; g < 2; ++g) {
        auto *group = new QStandardItem(groups[g]);
        for (int c = 1; c <= 3; ++c) {
            auto *channel = new QStandardItem(QString("Camera %1-%2").arg(g + 1).arg(c));
            channel->setCheckable(true);
            channel->setCheckState(c == 2 ? Qt::Checked : Qt::Unchecked);
            group->appendRow(channel);
        }
        model->appendRow(group);
    }
    return model;
}

// Builds the path from the skin in use, so main() calls it only after applySkin() has loaded one.
QIcon skinIcon(const char *file)
{
    return QIcon(skinPath() + "/buttons/" + file);
}

} // namespace

int main(int argc, char **argv)
{
    const QString zoom = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("0");
    // Declared before the application, hence destroyed after it: the temporary home folder
    // outlives every widget, and the widgets below, declared later still, go before the
    // application does.
    CGalleryHome home(zoom);
    QApplication app(argc, argv);
    // With no folder given, the shots go to the current directory instead of ending the run with a
    // usage message.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    CGalleryHome::applySkin(app);
    // Has to follow applySkin(), because the colour comes from the loaded skin.
    StyleHelper::setPanelFillColor(skinColor(SkinMainBack));

    // Gathers the outcome of every save. It is only ever combined with &=, so one failure stays to
    // the end and later shots are still taken.
    bool ok = true;
    auto save = [&ok, &out](QWidget *widget, const QString &name) {
        // Tells only whether the file was written. What the picture shows is not tested here,
        // unlike in saveShot().
        const bool saved = widget->grab().save(out + "/" + name + ".png");
        if (!saved)
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
        ok &= saved;
    };

    // ---- The sheet: the kit's widgets on the main background ----
    QWidget sheet;
    sheet.setObjectName("MainWindow");
    auto *grid = new QGridLayout(&sheet);
    grid->setContentsMargins(px(10), px(10), px(10), px(10));
    // The cells fill four rows and four columns. A cell that needs more room spans: the first
    // loading page and the first table take rows 0 and 1, the check groups take columns 0 and 1 of
    // row 3, and the drawer column takes rows 0 to 2. A new cell needs a free place, or it will
    // overlap one of these.
    grid->setSpacing(px(10));

    // Title bar of a free-standing window.
    auto *titled = new QWidget;
    titled->setFixedSize(px(360), px(90));
    titled->setAutoFillBackground(true);
    // A style without a selector also reaches the children, so the band below needs a background
    // of its own.
    titled->setStyleSheet("background-color: #1E232B;");
    // The window paints its own title band; the bar lies over it.
    auto *band = new QFrame(titled);
    band->setStyleSheet(QString("background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 %1,stop:1 %2);")
                            .arg(skinColor(SkinTitleBackBegin).name(), skinColor(SkinTitleBackEnd).name()));
    band->setGeometry(0, 0, px(360), px(30));
    // Created after the band and with the same parent, so it is stacked above it. Swapping the two
    // would hide the title under the gradient.
    auto *bar = new CDialogTitle(titled);
    bar->setSkinPath(skinPath());
    bar->setTitleColor(skinColor(SkinTitleTextColor));
    bar->setTitle("Alarm Preview");
    bar->setGeometry(0, 0, px(360), px(30));
    grid->addWidget(cell("CDialogTitle", titled), 0, 0);

    // A privacy mask rectangle over a picture.
    auto *picture = new QWidget;
    picture->setFixedSize(px(360), px(200));
    picture->setStyleSheet("background-color: #101317;");
    auto *mask = new CFramelessWidget(QRect(0, 0, px(360), px(200)), picture, true);
    mask->setStyleSheet("CFramelessWidget{background-color: rgba(59,143,217,90); border: 1px solid #3B8FD9;}");
    // A plain QWidget subclass does not paint a style sheet background by itself; this attribute
    // makes Qt draw the translucent fill and the border.
    mask->setAttribute(Qt::WA_StyledBackground);
    mask->setGeometry(px(60), px(40), px(160), px(100));
    grid->addWidget(cell("CFramelessWidget", picture), 1, 0);

    // Page bases: a disabled configuration page and one that upgrades.
    auto *loading = new CLoadingWidget;
    loading->setFixedSize(px(360), px(200));
    loading->setEnabled(false);
    grid->addWidget(cell("CLoadingWidget (loading)", loading), 0, 1, 2, 1);
    // Stands in for a logged-in device: whatever number is passed, the same address comes back. It
    // is set before the upgrading page is created, so it is there whenever that page asks.
    CLoadingWidget::setDeviceAddressReader([](long) { return QStringLiteral("192.168.1.108"); });
    auto *upgrading = new CLoadingWidget;
    upgrading->setFixedSize(px(360), px(200));
    upgrading->setEnabled(true);
    upgrading->setUpgradeProgress(1, 0, 0, 60, 4, 0);
    grid->addWidget(cell("CLoadingWidget (upgrade)", upgrading), 2, 1);

    // Tables.
    auto *table = new CLoadingTableView(nullptr, 0, false);
    table->setModel(deviceModel(table));
    table->setFixedSize(px(420), px(200));
    // The last column, Operation, takes whatever width the other four leave, which makes room for
    // the buttons.
    table->horizontalHeader()->setStretchLastSection(true);
    // Measures the cells, so the model has to be set already.
    table->resizeColumnsToContents();
    auto *operations = new CItemOperationWidget;
    for (const char *file : { "DeviceConfig.png", "PlayBack.png" }) {
        auto *button = new QToolButton;
        button->setIcon(skinIcon(file));
        button->setIconSize(QSize(px(18), px(18)));
        button->setAutoRaise(true);
        operations->addButton(button, -1);
    }
    // Only the first row gets buttons. The index comes from the model, so this must follow
    // setModel(); the view then owns the widget.
    table->setIndexWidget(table->model()->index(0, 4), operations);
    grid->addWidget(cell("CLoadingTableView + CItemOperationWidget", table), 0, 2, 2, 1);
    auto *fetching = new CLoadingTableView(nullptr, 0, true);
    fetching->setModel(deviceModel(fetching));
    fetching->setFixedSize(px(420), px(200));
    fetching->setEnabled(false);
    grid->addWidget(cell("CLoadingTableView (fetching)", fetching), 2, 2);

    // Editors.
    auto *editors = new QWidget;
    auto *editorsLayout = new QVBoxLayout(editors);
    editorsLayout->setContentsMargins(0, 0, 0, 0);
    auto *ip = new CMyIpAddrEdit;
    ip->setFixedSize(px(200), px(25));
    ip->setIpText("192.168.1.108");
    editorsLayout->addWidget(ip);
    auto *ipOff = new CMyIpAddrEdit;
    ipOff->setFixedSize(px(200), px(25));
    ipOff->setIpText("10.0.0.1");
    ipOff->setIpEnabled(false);
    editorsLayout->addWidget(ipOff);
    auto *filter = new FilterWidget(nullptr, true);
    filter->setFixedHeight(px(25));
    editorsLayout->addWidget(filter);
    auto *filled = new FilterWidget(nullptr, true);
    filled->setFixedHeight(px(25));
    // Text in the field is what brings up the clear button whose fade is awaited before the sheet
    // is saved.
    filled->setText("door");
    editorsLayout->addWidget(filled);
    auto *slider = new CSliderWithLabel;
    slider->setRange(0, 100);
    slider->setValue(64);
    editorsLayout->addWidget(slider);
    grid->addWidget(cell("CMyIpAddrEdit, FilterWidget, CSliderWithLabel", editors), 2, 0);

    // Channel check groups.
    auto *checks = new QWidget;
    auto *checksLayout = new QVBoxLayout(checks);
    checksLayout->setContentsMargins(0, 0, 0, 0);
    auto *few = new CCheckGroupWidget;
    const unsigned char fewMask[8] = { 1, 0, 1, 1, 0, 0, 1, 0 };
    few->setButtonCount(8, fewMask);
    checksLayout->addWidget(few);
    auto *many = new CCheckGroupWidget;
    unsigned char manyMask[CCheckGroupWidget::MaxButtons] = {};
    // Marks entries 0, 3, 6 and so on up to 39, which is 14 of the 40. The rest stay 0 from the
    // initialiser, and the bound must not pass MaxButtons, the size of the array.
    for (int i = 0; i < 40; i += 3)
        manyMask[i] = 1;
    many->setButtonCount(40, manyMask);
    checksLayout->addWidget(many);
    grid->addWidget(cell("CCheckGroupWidget (8 and 40)", checks), 3, 0, 1, 2);

    // Drawer box with a filter tree and a list.
    auto *drawer = new CDrawerBox;
    drawer->setFixedSize(px(190), px(260));
    auto *tree = new CMyFilterTreeView;
    tree->setModel(treeModel(tree));
    tree->expand();
    drawer->addItem("Decoder", new QWidget);
    auto *cameras = new QWidget;
    auto *camerasLayout = new QVBoxLayout(cameras);
    camerasLayout->setContentsMargins(0, 0, 0, 0);
    camerasLayout->setSpacing(0);
    auto *treeFilter = new FilterWidget(nullptr, true);
    treeFilter->setFixedHeight(px(25));
    // Passes filter changes straight to the tree, so the field above it works on that tree alone.
    QObject::connect(treeFilter, &FilterWidget::filterChanged, tree, &CMyFilterTreeView::searchActived);
    camerasLayout->addWidget(treeFilter);
    camerasLayout->addWidget(tree);
    drawer->addItem("Cameras", cameras);
    // Opens Cameras, the second item added; the Decoder item before it is only an empty widget.
    drawer->setCurrentItem(1);
    auto *list = new CMyListView;
    list->setModel(new QStringListModel({ "Front door", "Parking", "Lobby" }, list));
    list->setFixedSize(px(190), px(100));
    auto *drawerColumn = new QWidget;
    auto *drawerLayout = new QVBoxLayout(drawerColumn);
    drawerLayout->setContentsMargins(0, 0, 0, 0);
    drawerLayout->addWidget(drawer);
    drawerLayout->addWidget(list);
    grid->addWidget(cell("CDrawerBox, CMyFilterTreeView, CMyListView", drawerColumn), 0, 3, 3, 1);

    // Flow layout of tiles.
    auto *tiles = new QWidget;
    tiles->setFixedWidth(px(420));
    auto *flow = new FlowLayout(tiles, 0, px(6), px(6));
    for (int i = 1; i <= 9; ++i) {
        auto *tile = new QPushButton(QString("Tour %1").arg(i));
        tile->setObjectName("CommonToolButton");
        // Every third tile is wider, to show uneven items wrapping. At scale 1 the first four need
        // 90 + 90 + 120 + 90 plus three gaps of 6, which is 408 of the 420 pixels, so the fifth
        // starts a new row.
        tile->setFixedSize(px(i % 3 == 0 ? 120 : 90), px(28));
        flow->addWidget(tile);
    }
    grid->addWidget(cell("FlowLayout", tiles), 3, 2);

    // Fancy action bar.
    auto *actions = new FancyActionBar;
    const struct
    {
        const char *icon;
        const char *heading;
        const char *subtitle;
    } fancy[] = { { "Monitor.png", "Live", "4 windows" }, { "PlayBack.png", "Playback", "Today" },
        { "Map.png", nullptr, nullptr } };
    for (const auto &f : fancy) {
        auto *action = new QAction(skinIcon(f.icon), f.heading ? f.heading : "Map", actions);
        // The Map entry has no heading, so it gets none of the three properties and shows the
        // plain form of a button beside the two titled ones.
        if (f.heading) {
            action->setProperty("titledAction", true);
            action->setProperty("heading", f.heading);
            action->setProperty("subtitle", f.subtitle);
        }
        actions->appendAction(action);
    }
    // Sets the fader of the second item by hand, as no mouse passes over the bar here. itemAt()
    // gives null past the end, so this must come after the actions are appended.
    actions->actionsLayout()->itemAt(1)->widget()->setProperty("fader", 1.0f);
    // The buttons paint a 62-pixel icon box with a line above and below.
    actions->setFixedHeight(130);
    grid->addWidget(cell("FancyActionBar", actions), 3, 3);

    sheet.show();
    sheet.move(0, 0);
    settle(400);
    // The clear button fades in (160 ms) once the first paint is through.
    QElapsedTimer fade;
    fade.start();
    // settle() runs the event loop, without which the fade would not advance. After three seconds
    // the shot is taken as it stands, so a stuck fade cannot hang the run.
    while (filled->clearButton()->fader() < 1.0f && fade.elapsed() < 3000)
        settle(20);
    save(&sheet, "kit_sheet");
    for (int i = 0; i < g_cells.size(); ++i) {
        // Cuts the caption at its first comma and then at its first space. "CLoadingWidget
        // (loading)" and "CLoadingWidget (upgrade)" both become CLoadingWidget, and only the index
        // keeps their files apart: cell_02_CLoadingWidget and cell_03_CLoadingWidget.
        QString name = g_cells.at(i).first.section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 0, 0);
        save(g_cells.at(i).second, QString("cell_%1_%2").arg(i, 2, 10, QLatin1Char('0')).arg(name));
    }
    if (QScreen *screen = QGuiApplication::primaryScreen())
        ok &= screen->grabWindow(0).save(out + "/kit_screen.png");

    // ---- Dialogs of their own ----
    CDialogWidget dialog(nullptr, "Net Detect");
    auto *content = new QWidget;
    auto *contentLayout = new QGridLayout(content);
    contentLayout->setContentsMargins(px(16), px(12), px(16), px(12));
    contentLayout->addWidget(new QLabel("Device"), 0, 0);
    auto *dialogIp = new CMyIpAddrEdit;
    dialogIp->setFixedSize(px(200), px(25));
    dialogIp->setIpText("192.168.1.108");
    contentLayout->addWidget(dialogIp, 0, 1);
    contentLayout->addWidget(new QLabel("Channels"), 1, 0);
    auto *dialogChecks = new CCheckGroupWidget;
    const unsigned char dialogMask[4] = { 1, 1, 0, 1 };
    dialogChecks->setButtonCount(4, dialogMask);
    contentLayout->addWidget(dialogChecks, 1, 1);
    auto *start = new QPushButton("Start");
    start->setObjectName("CommonToolButton");
    start->setFixedSize(px(75), px(25));
    contentLayout->addWidget(start, 2, 1, Qt::AlignRight);
    dialog.addContentWidget(content);
    dialog.setDialogSize(px(420), px(160));
    dialog.show();
    settle();
    save(&dialog, "dialog_widget");
    ok &= QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/dialog_screen.png");
    // Taken off the screen so that it does not appear in the later picture of the whole screen.
    // The sheet stays up behind.
    dialog.hide();

    CWaitingWidget waiting(10, "Please wait for the program to automatically add nearby devices");
    waiting.startCountdown();
    waiting.show();
    settle();
    save(&waiting, "waiting_widget");
    waiting.onCancel();

    CArrowWidget arrow;
    arrow.setArrowSide(CArrowWidget::Top);
    arrow.setText("Drag a channel onto a window");
    arrow.resize(px(260), px(90));
    arrow.show();
    settle();
    save(&arrow, "arrow_widget");
    arrow.hide();

    CFancyDialog fancyDialog;
    // Plain pixels, so this window keeps its size at each zoom level.
    fancyDialog.setGeometry(100, 100, 800, 500);
    fancyDialog.window()->setWindowTitle("Settings");
    // Title and layout go to what window() returns, and that same widget is saved below; the
    // screen picture then adds what surrounds it.
    auto *windowLayout = new QVBoxLayout(fancyDialog.window());
    windowLayout->addWidget(new QLabel("Content of the rounded window"));
    fancyDialog.show();
    settle();
    save(fancyDialog.window(), "fancy_window");
    ok &= QGuiApplication::primaryScreen()->grabWindow(0).save(out + "/fancy_screen.png");

    std::printf("screenshots in %s\n", qPrintable(out));
    // Zero only if every widget shot and screen picture was written, so a script can rely on the
    // exit code.
    return ok ? 0 : 1;
}
