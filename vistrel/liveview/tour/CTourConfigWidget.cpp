/*
 * Shows one group's tour projects as tiles and turns clicks on them into facade calls.
 * initProjectData() drops the old tiles, sets m_group and asks the facade to load the group. Tiles
 * are made in onProjectAdded() and taken away in onProjectRemoved(), both driven by the facade's
 * signals. Adding and editing share one dialog, whose projectEdited signal updates a tile in
 * place. m_tiles, keyed by TourIndex, is what reflow() rebuilds the layout from.
 */
#include "CTourConfigWidget.h"

#include "CTourNodeWidget.h"
#include "CTourProjectConfig.h"
#include "core/CGlobalLogic.h"
#include "ui/FancyMessageBox.h"
#include "ui/FlowLayout.h"
#include "ui/ScaledPixels.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMutexLocker>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

CTourConfigWidget::CTourConfigWidget(QWidget *parent)
    : QWidget(parent)
{
    // The form.
    resize(400, 300);
    setWindowTitle(tr("Form"));
    auto *vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    // With the horizontal bar off and the contents resized with the view, tiles wrap at the
    // visible width, and only vertical scrolling is left.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *horizontal = new QHBoxLayout(contents);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setSpacing(0);
    horizontal->setContentsMargins(0, 0, 0, 0);
    auto *mainLayout = new QVBoxLayout;
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSpacing(0);
    horizontal->addLayout(mainLayout);
    scroll->setWidget(contents);
    vertical->addWidget(scroll);
    setObjectName(QStringLiteral("MainWidget_CTourConfigWidget"));

    createDialog();

    m_tileFrame = new QFrame(contents);
    m_tileFrame->setObjectName(QStringLiteral("CTourConfigWidget"));
    mainLayout->addWidget(m_tileFrame);
    auto *frameLayout = new QVBoxLayout(m_tileFrame);
    const int margin = scaledPixels(18);
    frameLayout->setContentsMargins(margin, margin, margin, margin);
    m_tileArea = new QGroupBox(tr("Config Tour List"), m_tileFrame);
    m_tileArea->setObjectName(QStringLiteral("ButtonPanelGroup"));
    frameLayout->addWidget(m_tileArea);
    m_flow = new FlowLayout(m_tileArea);
    m_flow->setContentsMargins(scaledPixels(30), scaledPixels(35), scaledPixels(10), scaledPixels(20));

    m_addTile = new QToolButton(m_tileArea);
    m_addTile->setObjectName(QStringLiteral("AddTourNodeButton"));
    m_addTile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_addTile->setFixedSize(scaledPixels(150), scaledPixels(115));
    m_addTile->setToolTip(tr("Add"));
    m_flow->addWidget(m_addTile);
    m_flow->setAlignment(m_addTile, Qt::AlignCenter);

    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::projectAdded, this, &CTourConfigWidget::onProjectAdded);
    connect(facade, &CGlobalLogic::projectRemoved, this, &CTourConfigWidget::onProjectRemoved);
    connect(m_addTile, &QToolButton::clicked, this, &CTourConfigWidget::onAddProject);
}

CTourConfigWidget::~CTourConfigWidget() = default;

void CTourConfigWidget::createDialog()
{
    m_dialog = new CTourProjectConfig(this, 0);
    connect(m_dialog, &CTourProjectConfig::projectEdited, this, &CTourConfigWidget::onProjectEdited);
    m_dialog->hide();
}

QList<int> CTourConfigWidget::layoutOrder() const
{
    QList<int> order;
    for (int i = 0; i < m_flow->count(); ++i) {
        QWidget *w = m_flow->itemAt(i)->widget();
        if (w == m_addTile)
            order.append(-1);
        else if (auto *node = qobject_cast<CTourNodeWidget *>(w))
            order.append(node->projectId());
    }
    return order;
}

void CTourConfigWidget::reflow()
{
    {
        QMutexLocker locker(&m_lock);
        // takeAt() hands the layout item over to the caller, so it is deleted here. Deleting the
        // item does not delete its widget, so the tiles live on and can be added again.
        while (QLayoutItem *item = m_flow->takeAt(0))
            delete item;
        // A QMap is walked in ascending key order, so tiles added as 7, 2, 5 are laid out as 2, 5,
        // 7.
        for (CTourNodeWidget *node : std::as_const(m_tiles))
            m_flow->addWidget(node);
    }
    // The loop above took out the add tile's item as well, so the tile has to be put back after
    // the projects.
    m_flow->addWidget(m_addTile);
}

void CTourConfigWidget::initProjectData(int group, const QString &title)
{
    {
        QMutexLocker locker(&m_lock);
        for (CTourNodeWidget *node : std::as_const(m_tiles)) {
            m_flow->removeWidget(node);
            node->close();
            node->deleteLater();
        }
        // The map must be empty before reflow(), or the tiles waiting for deletion would be laid
        // out again.
        m_tiles.clear();
    }
    reflow();
    // Set before the load, because onProjectAdded() compares each project's GroupID with it and
    // drops those that differ.
    m_group = group;
    m_tileArea->setTitle(title);
    CGlobalLogic::Instance()->loadTourProjects(group);
}

void CTourConfigWidget::onAddProject()
{
    // The count comes from the facade, not from the tiles: with 29 projects one more may be added,
    // with 30 the message appears.
    if (CGlobalLogic::Instance()->getTourProjectsCountByGroupID(m_group) >= kMaxProjects) {
        showFancyMessage(tr("the tour project cann't more the 30"));
        return;
    }
    // -1 takes the place of a TourIndex, as the new project has none yet.
    onEditProject(-1);
}

void CTourConfigWidget::onEditProject(int project)
{
    if (!m_dialog)
        createDialog();
    m_dialog->initProject(project, m_group);
    m_dialog->showNormal();
}

void CTourConfigWidget::onRemoveProject(int project)
{
    if (CGlobalLogic::Instance()->isTourRunning()) {
        showFancyMessage(tr("please stop tour first"));
        return;
    }
    // The tile stays for now; it goes in onProjectRemoved(), once the facade has signalled the
    // removal.
    CGlobalLogic::Instance()->removeTourProject(project);
}

void CTourConfigWidget::onProjectAdded(Tesra_ProjectInfo project)
{
    // Only the shown group's projects get a tile: a project saved for
    // another group must not appear among these.
    if (project.GroupID != m_group)
        return;
    auto *node = new CTourNodeWidget(m_tileFrame);
    node->setFixedSize(scaledPixels(150), scaledPixels(135));
    node->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    node->setProject(project.TourIndex, &project);
    {
        QMutexLocker locker(&m_lock);
        // A project reported a second time replaces its tile, so the map and the layout hold one
        // tile for each TourIndex.
        if (CTourNodeWidget *old = m_tiles.value(project.TourIndex)) {
            m_flow->removeWidget(old);
            old->deleteLater();
        }
        m_tiles.insert(project.TourIndex, node);
    }
    connect(node, &CTourNodeWidget::edit, this, &CTourConfigWidget::onEditProject);
    connect(node, &CTourNodeWidget::remove, this, &CTourConfigWidget::onRemoveProject);
    reflow();
    // A child added to a parent that is already visible starts hidden, so it needs its own show().
    node->show();
}

void CTourConfigWidget::onProjectRemoved(int project)
{
    {
        QMutexLocker locker(&m_lock);
        if (CTourNodeWidget *node = m_tiles.take(project)) {
            m_flow->removeWidget(node);
            node->close();
            // The removal can start from this tile's own delete button. If the facade signals back
            // at once, that click is still being handled, so the tile may only be deleted later.
            node->deleteLater();
        }
    }
    reflow();
}

void CTourConfigWidget::onProjectEdited(Tesra_ProjectInfo project)
{
    QMutexLocker locker(&m_lock);
    // No group check is needed here: a project without a tile gives null and is passed over. The
    // TourIndex is unchanged, so the tile keeps its place and no reflow() is due.
    if (CTourNodeWidget *node = m_tiles.value(project.TourIndex)) {
        node->setProject(project.TourIndex, &project);
        node->update();
    }
}

void CTourConfigWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reflow();
}
