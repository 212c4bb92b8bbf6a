/*
 * Asks for a picture and a map name and hands them out through a signal while it is still open. OK
 * checks both fields and emits addMap; the receiver may answer through onSetAddMapResult, and an
 * answer of 0 keeps the dialog open for another try. The answer has to arrive before the emit
 * returns, because the decision to close is taken right after it, so the connections must be
 * direct. The name check is static so that the receiver can apply the same rule.
 */
#include "CEditMapSources.h"

#include "core/CMainIni.h"
#include "ui/BoxDialogPainting.h"
#include "ui/CWindowDragger.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// Checked in this order; the message lists them as the text below shows.
const char16_t kRefused[] = u"<>.[]%\"\\/|:*'?";

} // namespace

// A frameless window has no system title bar, so paintEvent draws the window title and a
// CWindowDragger is attached.
CEditMapSources::CEditMapSources(QWidget *parent)
    : QDialog(parent, (Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint)
{
    setObjectName(QStringLiteral("CEditMapSources"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(10);
    grid->setContentsMargins(scaledPixels(40), scaledPixels(60), scaledPixels(40), scaledPixels(20));

    auto *label = new QLabel(tr("Picture"), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);
    m_filePath = new QLineEdit(this);
    m_filePath->setObjectName(QStringLiteral("filepath"));
    // The path can come only from "Browse" or setPicturePath, not from typing.
    m_filePath->setReadOnly(true);
    m_filePath->setContextMenuPolicy(Qt::NoContextMenu);
    m_filePath->setFixedSize(scaledPixels(250), scaledPixels(25));
    grid->addWidget(m_filePath, 0, 1, 1, 3);
    auto *browse = new QPushButton(tr("Browse"), this);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setFixedSize(scaledPixels(75), scaledPixels(25));
    grid->addWidget(browse, 0, 4);

    auto *label2 = new QLabel(tr("Name"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(label2, 1, 0);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("mapName"));
    // The length limit exists only in this field; isValidMapName looks at characters, not at
    // length.
    m_nameEdit->setMaxLength(16);
    m_nameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_nameEdit->setFixedSize(scaledPixels(150), scaledPixels(25));
    grid->addWidget(m_nameEdit, 1, 1, 1, 3);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(15);
    row->addStretch();
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setMinimumSize(scaledPixels(75), scaledPixels(25));
    row->addWidget(ok);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setMinimumSize(scaledPixels(75), scaledPixels(25));
    row->addWidget(cancel);
    row->addStretch();
    grid->addLayout(row, 2, 0, 1, 5);

    // The side margins give way when the labels' font leaves the fixed
    // fields no room, so the path field and "Browse" never overlap.
    const int labels = qMax(label->sizeHint().width(), label2->sizeHint().width());
    // Space left beside the labels, the two gaps, the path field and the button. At a scale of 1,
    // labels 60 wide leave 450 - 60 - 20 - 250 - 75 = 45, so each side gets 22. Labels 20 wide
    // would give 42, which is capped at 40, and labels 120 wide give a negative rest, which
    // becomes 0.
    const int room = scaledPixels(450) - labels - 2 * grid->horizontalSpacing() - scaledPixels(250) - scaledPixels(75);
    const int side = qBound(0, room / 2, scaledPixels(40));
    grid->setContentsMargins(side, scaledPixels(60), side, scaledPixels(20));

    // The slots are bound by the buttons' form names, before the style-sheet
    // names replace them.
    QMetaObject::connectSlotsByName(this);
    // From here on the three buttons share one name and can no longer be told apart by it.
    for (QPushButton *button : { browse, ok, cancel })
        button->setObjectName(QStringLiteral("CommonToolButton"));

    setWindowTitle(tr("Add Map"));
    setObjectName(QStringLiteral("BoxDialog_CEditMapSources"));
    setFixedSize(scaledPixels(450), scaledPixels(180));
    new CWindowDragger(this);
}

CEditMapSources::~CEditMapSources() = default;

void CEditMapSources::setPicturePath(const QString &path)
{
    m_filePath->setText(path);
}

// An empty name passes, so callers test for that separately. "Hall 2" is accepted, "Hall.2" is
// refused because of the dot.
bool CEditMapSources::isValidMapName(const QString &name)
{
    for (const char16_t *c = kRefused; *c; ++c) {
        if (name.contains(QChar(*c)))
            return false;
    }
    return true;
}

// Only 0 has an effect; any other result leaves the dialog free to close.
void CEditMapSources::onSetAddMapResult(int result)
{
    if (result == 0)
        m_closeAfterOk = false;
}

void CEditMapSources::on_btnOK_clicked()
{
    m_picturePath = m_filePath->text();
    m_mapName = m_nameEdit->text();
    if (m_picturePath.isEmpty()) {
        showFancyMessage(tr("The path of picture is empty!"));
        return;
    }
    if (m_mapName.isEmpty()) {
        showFancyMessage(tr("The name of picture is empty!"));
        return;
    }
    if (!isValidMapName(m_mapName)) {
        showFancyMessage(tr("The name can not contain ") + QStringLiteral("<>.[]%\"\\/|:*'?!"));
        return;
    }
    Q_EMIT addMap(m_picturePath, m_mapName);
    // The flag holds for one press: a 0 received during the emit has cleared it, so the dialog
    // stays open and the flag is set again for the next press.
    if (m_closeAfterOk)
        accept();
    else
        m_closeAfterOk = true;
}

void CEditMapSources::on_btnCancel_clicked()
{
    reject();
}

void CEditMapSources::on_browse_clicked()
{
    // A cancelled file dialog returns an empty string, which empties the field; OK then reports
    // the empty path.
    m_filePath->setText(QFileDialog::getOpenFileName(
        this, tr("Browse"), QDir::currentPath(), QStringLiteral("*.png *.xpm *.jpg *.bmp")));
}

void CEditMapSources::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class handles the event, since a
        // widget can have only one active painter at a time.
        QPainter painter(this);
        paintBoxDialogTitle(painter, width(), 65, windowTitle());
    }
    QDialog::paintEvent(event);
}

void CEditMapSources::resizeEvent(QResizeEvent *event)
{
    // The mask is made for one exact size, so it is computed anew with each resize.
    setMask(roundedWindowMask(size(), CMainIni::getBoxDialogTitleArcR()));
    QDialog::resizeEvent(event);
}
