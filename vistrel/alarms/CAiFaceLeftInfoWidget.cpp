/*
 * Turns each published set of faces into a row of icons with ages. The slot reuses the list items
 * from earlier sets, hides the surplus and adds items when the set is larger, and it reads the
 * face records during the call without keeping the pointer.
 */
#include "CAiFaceLeftInfoWidget.h"

#include "FacePaneList.h"

#include "core/CGlobalLogic.h"
#include "platform/CAppFolder.h"
#include "tesralink/TesraLink.h"

#include <QIcon>
#include <QListWidget>
#include <QScrollBar>
#include <QVBoxLayout>

CAiFaceLeftInfoWidget::CAiFaceLeftInfoWidget(QWidget *parent)
    : QWidget(parent)
{
    m_list = makeFacePaneList(this, QSize(75, 75));
    connect(CGlobalLogic::Instance(), &CGlobalLogic::emitSetAiFaceInfo, this, &CAiFaceLeftInfoWidget::SetAllAiFaceInfo);
}

// Each flag becomes one digit, 0 or 1: a man with glasses who neither smiles nor wears a hat gives
// "/face/1100.png".
QString CAiFaceLeftInfoWidget::attributeIconPath(bool male, bool glasses, bool smiling, bool hat)
{
    return CAppFolder::Path()
        + QStringLiteral("/face/%1%2%3%4.png").arg(int(male)).arg(int(glasses)).arg(int(smiling)).arg(int(hat));
}

void CAiFaceLeftInfoWidget::SetAllAiFaceInfo(
    int count, Tesra_AIFaceInfo_CV_Face *faces, unsigned char *picture, int width, int height)
{
    Q_UNUSED(picture)
    Q_UNUSED(width)
    Q_UNUSED(height)
    if (count < 1 || count > 29 || !faces)
        return;
    const auto fill = [](QListWidgetItem *item, const Tesra_AIFaceInfo_CV_Face &face) {
        item->setIcon(QIcon(attributeIconPath(face.male > 0, face.glasses > 0, face.smiling > 0, face.hat > 0)));
        item->setText(QStringLiteral("%1").arg(face.age));
        item->setHidden(false);
        item->setSizeHint(QSize(90, 90));
    };
    const int n = m_list->count();
    // With 5 items and 3 faces, items 0 to 2 are refilled and 3 and 4 hidden; a later set of 7
    // shows all five again and adds two.
    for (int i = 0; i < n; ++i) {
        if (i < count)
            fill(m_list->item(i), faces[i]);
        else
            m_list->item(i)->setHidden(true);
    }
    for (int i = n; i < count; ++i) {
        auto *item = new QListWidgetItem;
        fill(item, faces[i]);
        m_list->addItem(item);
    }
    m_count = count;
}
