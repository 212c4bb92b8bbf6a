// The TV wall: a scene of 2000 by 1000 units on which the decoders of the
// current scheme stand as tiles. Decoders dropped from the decoder list in
// edit mode become new tiles and new entries of the scheme; tiles are
// coloured by their decoder's connection state; the tiles' double and right
// clicks come out as the scene's signals with the decoder's identifier.
//
// Also here: QTVWall, a view that only passes drops on, and
// CTreeGridDelegate, which draws grid lines under the items of a list.
//
// GUI thread only. The scene owns its tiles; the scheme is the manager's.
#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMap>
#include <QStringList>
#include <QStyledItemDelegate>

#include <cstdint>

class CDecoderItem;
struct DecoderPreProgram;

class QTVWallScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit QTVWallScene(QObject *parent = nullptr);
    ~QTVWallScene() override;

    void setEditMode(bool edit);
    bool editMode() const { return m_editMode; }
    // Shows a scheme's decoders as new tiles; null changes nothing.
    void loadProgram(DecoderPreProgram *program);
    DecoderPreProgram *currentProgram() const { return m_program; }
    // Removes a decoder's tile and its entries in the current scheme.
    bool removeTile(long devID);
    CDecoderItem *tile(long devID) const { return m_tiles.value(int32_t(devID), nullptr); }
    virtual QStringList mimeTypes() const;

public Q_SLOTS:
    void clear();
    void onDeviceDisconnect(long devID);
    void onDeviceConnect(long devID);

Q_SIGNALS:
    void doubleClicked(long devID);
    void rightClicked(long devID);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    void addTile(CDecoderItem *item);

    DecoderPreProgram *m_program = nullptr;
    bool m_decoderDrag = false;
    bool m_editMode = false;
    QMap<int32_t, CDecoderItem *> m_tiles;
};

class QTVWall : public QGraphicsView
{
    Q_OBJECT

public:
    explicit QTVWall(QWidget *parent = nullptr);

protected:
    void dropEvent(QDropEvent *event) override;
};

class CTreeGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CTreeGridDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
