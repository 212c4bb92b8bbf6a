// The panel of shape buttons a fisheye window's surface shows when the
// operator presses its "VR Tools" button. The tool offers the shapes of the
// window's fisheye type and reports the operator's choice as (mount, shape),
// which the surface hands to the client library's fisheye renderer.
//
// A shape button's id is mount row x 11 + shape index (mount row 0 ceiling,
// 1 wall, 4 the one-row set of types 3 and 5), so id / 11 and id % 11 give
// the pair back. The Ceiling and Wall buttons are not in the group: they only
// show the mount that setMountAndShape was given.
#pragma once

#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QToolButton;

class CVRToolWidget : public QWidget
{
    Q_OBJECT

public:
    CVRToolWidget(int fishType, int mount, int shape, QWidget *parent);

    void setMountAndShape(int mount, int shape);
    // 1 small buttons (10 x scale), 0 large (20 x scale).
    void setSmall(int mode);
    // 1 two rows (types 1, 2, 4), 2 one row (types 3, 5), 0 otherwise.
    int layoutKind() const;

    int fishType() const { return m_fishType; }
    int mount() const { return m_mount; }
    int shape() const { return m_shape; }
    QToolButton *ceilingButton() const { return m_ceiling; }
    QToolButton *wallButton() const { return m_wall; }
    QButtonGroup *buttonGroup() const { return m_group; }

public Q_SLOTS:
    void onBtnClicked(int id);

Q_SIGNALS:
    void sig_setVRMountAndShapeType(int mount, int shape);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildButtons();
    QToolButton *makeButton(const QString &image, const QString &toolTip);
    void addShapeButton(int id, int shape, const QString &image, int row, int column);

    QToolButton *m_ceiling = nullptr;
    QToolButton *m_wall = nullptr;
    QButtonGroup *m_group = nullptr;
    QGridLayout *m_layout = nullptr;
    int m_fishType = 0;
    int m_mount = 0;
    int m_shape = 0;
    int m_sizeMode = -1;
};
