// The left face pane: one icon per detected face encoding male, glasses,
// smiling and hat ("face/<m><g><s><h>.png" of the application folder), with
// the age under it. Fed by CGlobalLogic::emitSetAiFaceInfo. GUI thread only.
#pragma once

#include "core/CGlobalLogic.h"

#include <QWidget>

class QListWidget;

class CAiFaceLeftInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAiFaceLeftInfoWidget(QWidget *parent = nullptr);

    QListWidget *listWidget() const { return m_list; }
    // The attribute icon file of a face.
    static QString attributeIconPath(bool male, bool glasses, bool smiling, bool hat);

public Q_SLOTS:
    void SetAllAiFaceInfo(int count, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int width, int height);

private:
    QListWidget *m_list = nullptr;
    int m_count = 0;
};
