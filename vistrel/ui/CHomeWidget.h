// The main window's first page: three titled groups of picture buttons, one
// per function page. Activating a button emits selectedFuction with the
// function id of its page; "Monitor" (added as id 1) becomes the first free
// live-view page (2 to 5, or 5 when all four are open).
//
// The free live-view page comes from the page factory through the allocator
// set with setRealPlayPageAllocator (the factory's allocRealPlayPage with
// kind 1: an index 0-3, which it marks as open, or -1). Without one, "Monitor"
// opens the first live-view page.
#pragma once

#include "CDropWidget.h"

#include <QIcon>
#include <QString>

#include <functional>

class CButtonPanel;

class CHomeWidget : public CDropWidget
{
    Q_OBJECT

public:
    using RealPlayPageAllocator = std::function<int(int kind)>;

    explicit CHomeWidget(QWidget *parent = nullptr);

    // Adds a button to group 0, 1 or 2 (any other group adds nothing and
    // gives -1); the id the panel gave it. The button takes the size of the
    // picture name's "_normal.png", else 140 x 100 x scale.
    int addFunction(
        int group, const QString &text, const QString &tip, const QIcon &icon, int id, const QString &pictureName);

    CButtonPanel *panel(int group) const;
    void setRealPlayPageAllocator(RealPlayPageAllocator allocator);

public Q_SLOTS:
    void onFuctionSelected(int id);

Q_SIGNALS:
    void selectedFuction(int id);

private:
    CButtonPanel *m_panels[3] = {};
    RealPlayPageAllocator m_allocRealPlayPage;
};
