/*
 * Builds the page on which an operator picks, creates, edits and deletes named layouts of decoder
 * tiles. m_manager owns the schemes, the combo box carries their ids, and the scene draws the one
 * m_curProgram points to. Picking an entry runs onComboScheme, which loads that scheme into the
 * scene and sets the button bar through onModify. The flags m_newScheme, m_modified and m_editing
 * link the slots: they decide whether a pick first asks to save, whether it opens for editing, and
 * whether a tile's menu offers Delete.
 */
#include "tvwall/CDecCofingPanel.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/LoggedInUserFolder.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "tvwall/CDigiChannelCfgPanel.h"
#include "tvwall/CInputDialog.h"
#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/QTVWallScene.h"
#include "ui/CDrawerBox.h"
#include "ui/CMessageBox.h"
#include "ui/CModelManager.h"
#include "ui/CMyFilterTreeView.h"
#include "ui/FancyMessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>

namespace {

// Indexes passed to CModelManager::model for the drawer's two trees.
constexpr int kDecoderModel = 2;
constexpr int kCameraModel = 3;
// Device type a tree row must carry for eventFilter to open the menu on it.
constexpr int kDecoderType = 3;

} // namespace

// The order matters: buildForm creates the widgets that the following lines size and fill, and the
// scene and m_manager must be ready before fillSchemeList uses them.
CDecCofingPanel::CDecCofingPanel(QWidget *parent)
    : CDropWidget(parent)
    , m_manager(std::make_unique<CXmlDecoderPreProgramManager>())
{
    setObjectName(QStringLiteral("MainWidget_CDecCofingPanel"));
    setAttribute(Qt::WA_StyledBackground);
    buildForm();
    const double scale = CMainIni::getScale();
    // A fixed size replaces the minimum and maximum given in buildForm, so the scale alone
    // decides: at 1.25 the combo box is 250 by 31 and a button 100 by 31, as int() drops the
    // fraction of 31.25.
    m_comboBox->setFixedSize(int(200 * scale), int(25 * scale));
    for (QToolButton *button : { m_btnNew, m_btnModify, m_btnDelete, m_btnSave })
        button->setFixedSize(int(80 * scale), int(25 * scale));

    CModelManager *models = CModelManager::Instance();
    m_decoderTree = new CMyFilterTreeView(this);
    m_decoderTree->setModel(models->model(kDecoderModel));
    m_cameraTree = new CMyFilterTreeView(this);
    m_cameraTree->setModel(models->model(kCameraModel));
    // An item view receives its mouse events on the viewport, so the filter has to sit there and
    // not on the tree.
    m_decoderTree->viewport()->installEventFilter(this);
    for (CMyFilterTreeView *tree : { m_decoderTree, m_cameraTree }) {
        tree->setDragEnabled(true);
        tree->setDragDropMode(QAbstractItemView::DragOnly);
    }

    m_drawer->setFixedWidth(int(190 * scale));
    m_drawer->addItem(tr("Decoder"), m_decoderTree);
    m_drawer->addItem(tr("Cameras"), m_cameraTree);
    m_drawer->setCurrentItem(0);

    m_scene = new QTVWallScene();
    // A set rectangle keeps the scrollable area the same whatever tiles are loaded; left unset, it
    // would grow with the items.
    m_scene->setSceneRect(0, 0, 2000, 1000);
    m_view->setScene(m_scene);
    m_view->setDragMode(QGraphicsView::ScrollHandDrag);
    // The wall opens at its origin, where its coordinates begin.
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->centerOn(0, 0);

    // The operator's own folder; a name that cannot be a folder has none, and
    // then nothing is read or written.
    const QString folder = loggedInUserFolder();
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        m_schemeFile = folder + QStringLiteral("/DecoderXml.xml");
    }
    // The converted path is a temporary that lives until the end of this statement, so the pointer
    // is good for this call alone.
    m_manager->loadFile(m_schemeFile.toLocal8Bit().constData());

    // Runs before currentIndexChanged is connected below, which is why it has to call
    // onComboScheme itself.
    fillSchemeList();

    m_lbScheme->setText(tr("Scheme"));
    m_btnSave->setText(tr("save"));
    m_btnNew->setText(tr("New"));
    m_btnModify->setText(tr("Modify"));
    m_btnDelete->setText(tr("Delete"));
    for (QToolButton *button : { m_btnNew, m_btnModify, m_btnDelete, m_btnSave }) {
        // From here on findChild no longer finds the buttons under the names buildForm gave them.
        button->setObjectName(QStringLiteral("CommonToolButton"));
        // Showing a button polished it under its form name: the style sheet
        // looks again under the new one.
        button->style()->unpolish(button);
        button->style()->polish(button);
    }

    connect(m_btnSave, &QToolButton::clicked, this, qOverload<>(&CDecCofingPanel::onSavePreProgram));
    // clicked carries checked = false for a plain button; onModify(bool) would take that as
    // leaving edit mode, so the overload without arguments is named here.
    connect(m_btnModify, &QToolButton::clicked, this, qOverload<>(&CDecCofingPanel::onModify));
    connect(m_btnNew, &QToolButton::clicked, this, &CDecCofingPanel::onNewScheme);
    connect(m_btnDelete, &QToolButton::clicked, this, &CDecCofingPanel::onRemoveScheme);
    connect(m_scene, &QTVWallScene::doubleClicked, this, &CDecCofingPanel::onShowDecoderDisplay);
    // This overload adds withDelete = 1, so a tile's menu can offer Delete, while the decoder
    // tree's menu passes 0.
    connect(m_scene, &QTVWallScene::rightClicked, this, qOverload<long>(&CDecCofingPanel::onShowDecRightMenu));
    CGlobalLogic *logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::deviceDisconected, m_scene, &QTVWallScene::onDeviceDisconnect);
    connect(logic, &CGlobalLogic::deviceConnected, m_scene, &QTVWallScene::onDeviceConnect);
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDecCofingPanel::onComboScheme);
}

CDecCofingPanel::~CDecCofingPanel()
{
    // The box is a child and goes with the page; the scene has no parent.
    delete m_displayBox.data();
    // The scene goes while m_manager, a member destroyed after this body, still holds the schemes
    // its tiles point into. The view is a child and outlives this body too, so it is detached
    // first.
    m_view->setScene(nullptr);
    delete m_scene;
}

// Lays out the drawer on the left and a grid on the right: scheme bar in row 0, wall in row 1,
// buttons in row 2. Texts, models and signals are left to the constructor.
void CDecCofingPanel::buildForm()
{
    resize(819, 654);
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    m_drawer = new CDrawerBox(this);
    m_drawer->setObjectName(QStringLiteral("m_drawer"));
    m_drawer->setMinimumSize(175, 0);
    m_drawer->setFrameShape(QFrame::StyledPanel);
    m_drawer->setFrameShadow(QFrame::Raised);
    row->addWidget(m_drawer);

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    // Default margins, none at the bottom.
    grid->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
        style()->pixelMetric(QStyle::PM_LayoutTopMargin), style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
    row->addLayout(grid);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("TVWallTop"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    topRow->setContentsMargins(15, 3, 15, 3);
    m_lbScheme = new QLabel(top);
    m_lbScheme->setObjectName(QStringLiteral("m_lbScheme"));
    topRow->addWidget(m_lbScheme);
    m_comboBox = new QComboBox(top);
    m_comboBox->setObjectName(QStringLiteral("m_comboBox"));
    m_comboBox->setMinimumWidth(200);
    topRow->addWidget(m_comboBox);
    topRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(top, 0, 0, 1, 2);

    auto *view = new QTVWall(this);
    view->setObjectName(QStringLiteral("view"));
    // With both scroll bars off the wall is moved by dragging, which the constructor turns on with
    // ScrollHandDrag.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view = view;
    grid->addWidget(m_view, 1, 0, 1, 2);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Bottom"));
    bottom->setMinimumHeight(36);
    bottom->setStyleSheet(QString());
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottomRow->setSpacing(6);
    bottomRow->setContentsMargins(9, 0, 9, 0);
    bottomRow->addItem(new QSpacerItem(422, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Adds one button to the row, left to right in call order; bounded also sets a maximum size.
    // The constructor's fixed size later overrides both limits.
    const auto button = [bottom, bottomRow](const char *name, bool bounded) {
        auto *b = new QToolButton(bottom);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(100, 24);
        if (bounded)
            b->setMaximumSize(100, 40);
        bottomRow->addWidget(b);
        return b;
    };
    m_btnNew = button("m_btnNew", false);
    m_btnModify = button("m_btnModify", true);
    m_btnDelete = button("m_btnDelete", true);
    m_btnSave = button("m_btnSave", true);
    grid->addWidget(bottom, 2, 0, 1, 2);
}

// Fills the combo box from the loaded schemes and opens the one marked used. With no schemes just
// New stays visible, since there is nothing to modify, save or delete.
void CDecCofingPanel::fillSchemeList()
{
    const CXmlDecoderPreProgramManager::ProgramTable &programs = m_manager->programs();
    if (programs.empty()) {
        m_btnNew->show();
        m_btnModify->hide();
        m_btnSave->hide();
        m_btnDelete->hide();
        return;
    }
    for (const auto &entry : programs) {
        DecoderPreProgram *program = entry.second.get();
        m_comboBox->addItem(program->name, program->id);
        // Should several schemes be marked used, the last one in table order wins: onComboScheme
        // clears the flag of the one opened before it.
        if (program->used) {
            m_scene->loadProgram(program);
            const int index = m_comboBox->count() - 1;
            m_comboBox->setCurrentIndex(index);
            onComboScheme(index);
            m_curProgram = program;
        }
    }
    onModify(false);
}

// Goes from list index to scheme through the id kept as item data, so the box holds no pointers
// that a removal could leave behind. An index outside the list, such as -1 for no selection, gives
// null.
DecoderPreProgram *CDecCofingPanel::programAt(int index) const
{
    if (index < 0 || index >= m_comboBox->count())
        return nullptr;
    return m_manager->findProgramById(m_comboBox->itemData(index).toInt());
}

// The comparison is case-sensitive, so "New Scheme 1" and "new scheme 1" count as two names.
bool CDecCofingPanel::hasSchemeName(const QString &name) const
{
    for (const auto &entry : m_manager->programs()) {
        if (entry.second->name == name)
            return true;
    }
    return false;
}

void CDecCofingPanel::onTreeItemPressed(QTreeWidgetItem *) { }

// This slot and the two after it act on m_menuDevice, which onShowDecRightMenu sets just for the
// time its menu is open; otherwise it is -1.
void CDecCofingPanel::onTreeDecoderShow()
{
    onShowDecoderDisplay(m_menuDevice);
}

void CDecCofingPanel::onTreeDecoderConfig()
{
    onShowDigiChlCfg(m_menuDevice);
}

void CDecCofingPanel::onRemoveWnd()
{
    m_scene->removeTile(m_menuDevice);
}

// An action without data would read as 0, which is MenuPreview, so an action added to the menu has
// to set its data.
void CDecCofingPanel::onMenuTriggered(QAction *action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case MenuPreview:
        onTreeDecoderShow();
        break;
    case MenuConfig:
        onTreeDecoderConfig();
        break;
    case MenuDelete:
        onRemoveWnd();
        break;
    default:
        break;
    }
}

// Asks for a name, creates the scheme and makes its entry current, which opens it in edit mode
// through onComboScheme. A cancel, an empty name or a null from createProgram ends the slot with
// nothing changed.
void CDecCofingPanel::onNewScheme()
{
    QString name;
    // Proposes the first free number: with "New Scheme 1" and "New Scheme 2" present the dialog
    // opens with "New Scheme 3". At most 256 names are tried.
    for (int n = 1; n <= 256; ++n) {
        name = tr("New Scheme") + QStringLiteral(" %1").arg(n);
        if (!hasSchemeName(name))
            break;
    }
    bool accepted = false;
    name = CInputDialog::getText(this, tr("New Scheme"), tr("Scheme Name:"), QLineEdit::Normal, name, &accepted);
    if (!accepted || name.isEmpty())
        return;
    DecoderPreProgram *program = m_manager->createProgram(name);
    if (!program)
        return;
    // Must be set before the entry is added: the first item put into an empty combo box becomes
    // current at once and runs onComboScheme, which reads this flag to choose edit mode.
    m_newScheme = true;
    m_comboBox->addItem(program->name, program->id);
    m_comboBox->setCurrentIndex(m_comboBox->count() - 1);
    // Set after the index change; set earlier, onComboScheme would ask to save during the switch
    // to the new scheme itself.
    m_modified = true;
}

// Switches page and scene together between viewing and editing, so the visible buttons, the
// scene's mode and m_editing agree.
void CDecCofingPanel::onModify(bool editing)
{
    m_btnNew->setVisible(!editing);
    m_btnDelete->setVisible(!editing);
    m_btnModify->setVisible(!editing);
    m_btnSave->setVisible(editing);
    m_scene->setEditMode(editing);
    m_editing = editing;
}

void CDecCofingPanel::onModify()
{
    onModify(true);
}

void CDecCofingPanel::onRemoveScheme()
{
    if (!m_curProgram)
        return;
    // The tiles point into the scheme: the wall lets go of it first, and
    // shows nothing until the list's next entry is current.
    m_scene->clear();
    m_manager->removeProgram(m_curProgram->id);
    // Cleared before the entry is removed: that removal can run onComboScheme, which would
    // otherwise write the used flag of a scheme that is gone.
    m_curProgram = nullptr;
    m_comboBox->removeItem(m_comboBox->currentIndex());
    onSavePreProgram(false);
    // A successful save shows Modify and Delete again, so for an empty list they are hidden after
    // it and not before.
    if (m_comboBox->count() == 0) {
        m_btnModify->hide();
        m_btnDelete->hide();
    }
}

void CDecCofingPanel::onSaveLayout() { }

// The argument has no effect. Returns the manager's result; on ResultOk the page goes back to
// viewing and the three flags are cleared, so the next pick does not ask to save.
int CDecCofingPanel::onSavePreProgram(bool)
{
    const int result = m_manager->saveFile();
    if (result != CXmlDecoderPreProgramManager::ResultOk) {
        // Nothing is taken as saved: the page stays as it is, edit mode too.
        showFancyMessage(tr("Save scheme failed!"));
        return result;
    }
    m_btnNew->show();
    m_btnModify->show();
    m_btnDelete->show();
    m_btnSave->hide();
    m_newScheme = false;
    m_editing = false;
    m_modified = false;
    m_scene->setEditMode(false);
    return result;
}

int CDecCofingPanel::onSavePreProgram()
{
    return onSavePreProgram(true);
}

// Runs on each change of the current entry, by the user or by code. Unsaved changes are dealt with
// first, while m_curProgram still names the scheme being left.
void CDecCofingPanel::onComboScheme(int index)
{
    if (m_modified) {
        const int answer = CMessageBox::warning(this, tr("Prompt"),
            tr("Current Scheme has not been saved, do you want to save it or not?"), tr("OK"), tr("Cancel"));
        if (answer == 0)
            onSavePreProgram(true);
        // Dropped after either answer, so the scheme now picked opens for viewing and not as a new
        // one.
        m_modified = false;
        m_newScheme = false;
    }
    DecoderPreProgram *program = programAt(index);
    // No entry is current, as after the last scheme was deleted: the wall is emptied and nothing
    // stays selected.
    if (!program) {
        m_scene->clear();
        m_curProgram = nullptr;
        m_newScheme = false;
        onModify(false);
        return;
    }
    program->used = true;
    m_scene->loadProgram(program);
    // Keeps the used flag on a single scheme, the one fillSchemeList opens. The second test
    // matters when the same scheme is loaded again, which would otherwise clear the flag just set.
    if (m_curProgram && m_curProgram != program)
        m_curProgram->used = false;
    m_curProgram = program;
    onModify(m_newScheme);
}

// Creates the box on first use, or again after a close has deleted it and emptied the guarded
// pointer. Size and place are set at creation, so loading another decoder leaves an open box where
// it is.
void CDecCofingPanel::onShowDecoderDisplay(long device)
{
    if (!m_displayBox) {
        const double scale = CMainIni::getScale();
        m_displayBox = new CDecoderDisplayBox(this);
        m_displayBox->resize(int(800 * scale), int(600 * scale));
        // The box is a window of its own in spite of its parent, so it needs screen coordinates.
        m_displayBox->move(m_view->mapToGlobal(QPoint(0, 0)));
    }
    // A failed load also hides a box that was showing another decoder.
    if (m_displayBox->loadDecoder(device))
        m_displayBox->show();
    else
        m_displayBox->hide();
}

// The dialog is built once and reused; the device is set before it is shown.
void CDecCofingPanel::onShowDigiChlCfg(long device)
{
    if (!m_digiCfgDlg)
        m_digiCfgDlg = new CDigiChannelCfgPanel(this);
    m_digiCfgDlg->setDecoderDevice(device);
    m_digiCfgDlg->show();
}

// Delete needs both a caller that allows it and edit mode: a tile offers it while editing, a tree
// row does not. The caller has to dispose of the menu.
QMenu *CDecCofingPanel::createDeviceMenu(long, int withDelete)
{
    auto *menu = new QMenu(this);
    menu->addAction(tr("Preview"))->setData(int(MenuPreview));
    if (withDelete != 0 && m_editing)
        menu->addAction(tr("Delete"))->setData(int(MenuDelete));
    connect(menu, &QMenu::triggered, this, &CDecCofingPanel::onMenuTriggered);
    return menu;
}

void CDecCofingPanel::onShowDecRightMenu(long device, int withDelete)
{
    m_menuDevice = int32_t(device);
    QMenu *menu = createDeviceMenu(device, withDelete);
    // exec blocks until the menu closes, and the chosen action's slot runs inside it; m_menuDevice
    // must therefore stay set until it returns.
    menu->exec(QCursor::pos());
    m_menuDevice = -1;
    menu->deleteLater();
}

void CDecCofingPanel::onShowDecRightMenu(long device)
{
    onShowDecRightMenu(device, 1);
}

bool CDecCofingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_decoderTree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            // The position is relative to the viewport, which is what indexAt expects. A release
            // on empty space gives an invalid index and opens no menu.
            const QModelIndex index = m_decoderTree->indexAt(mouse->position().toPoint());
            if (index.isValid() && index.data(CModelManager::RoleDeviceType).toInt() == kDecoderType)
                onShowDecRightMenu(index.data(CModelManager::RoleId).toLongLong(), 0);
        }
    }
    return CDropWidget::eventFilter(watched, event);
}

// The display box is a separate window, which Qt does not hide along with its parent, so it is
// hidden by hand. On return the channel dialog comes back if it was open; the display box does
// not.
void CDecCofingPanel::setVisible(bool visible)
{
    if (!visible) {
        if (m_displayBox)
            m_displayBox->hide();
        if (m_digiCfgDlg) {
            // Read before hide(), after which isVisible would be false.
            m_digiCfgWasVisible = m_digiCfgDlg->isVisible();
            m_digiCfgDlg->hide();
        }
    } else if (m_digiCfgDlg && m_digiCfgWasVisible) {
        m_digiCfgDlg->show();
    }
    CDropWidget::setVisible(visible);
}
