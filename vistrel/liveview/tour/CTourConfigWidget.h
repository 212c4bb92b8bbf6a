// The right side of the tour groups page: the tour projects of one group as
// tiles in TourIndex order, flowing and wrapping, with a large "Add" tile
// last. It opens the project dialog to add or edit a project, removes a
// project (not while a tour runs) and follows the facade's projectAdded and
// projectRemoved. A group holds at most 30 projects.
//
// GUI thread only.
#pragma once

#include <QMap>
#include <QRecursiveMutex>
#include <QWidget>

#include "tesralink/TesraLink.h"

class CTourNodeWidget;
class CTourProjectConfig;
class FlowLayout;
class QFrame;
class QGroupBox;
class QToolButton;
class QVBoxLayout;

class CTourConfigWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxProjects = 30;

    explicit CTourConfigWidget(QWidget *parent = nullptr);
    ~CTourConfigWidget() override;

    int currentGroup() const { return m_group; }
    CTourProjectConfig *projectDialog() const { return m_dialog; }
    QGroupBox *tileArea() const { return m_tileArea; }
    QToolButton *addTile() const { return m_addTile; }
    CTourNodeWidget *tile(int project) const { return m_tiles.value(project); }
    // The TourIndex of every tile in the order the layout holds them; -1
    // stands for the add tile.
    QList<int> layoutOrder() const;

public Q_SLOTS:
    void initProjectData(int group, const QString &title);
    void onAddProject();
    void onEditProject(int project);
    void onRemoveProject(int project);
    void onProjectAdded(Tesra_ProjectInfo project);
    void onProjectRemoved(int project);
    void onProjectEdited(Tesra_ProjectInfo project);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void createDialog();
    // Lays the tiles out again in ascending TourIndex, the add tile last.
    void reflow();

    int m_group = 0;
    QMap<int, CTourNodeWidget *> m_tiles;
    CTourProjectConfig *m_dialog = nullptr;
    FlowLayout *m_flow = nullptr;
    QGroupBox *m_tileArea = nullptr;
    QFrame *m_tileFrame = nullptr;
    QToolButton *m_addTile = nullptr;
    QRecursiveMutex m_lock;
};
