/*
 * Lays out a name field with Save and Cancel, and lets a name leave the dialog only after
 * checkName has passed it. Save reads the field and either shows the refusal and keeps the dialog
 * open, or emits the name and closes; Cancel closes without emitting. checkName uses nothing of
 * the dialog, so other code can test a name by the same rules.
 */
#include "CAddViewProjectDlg.h"

#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The library's name field is 64 bytes with its terminator: a longer name
// would be stored cut.
const int kMaxNameBytes = 63;

} // namespace

CAddViewProjectDlg::CAddViewProjectDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The second call starts from the flags just set, so the frameless dialog style stays and only
    // the help button is taken away.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(scaledPixels(350), scaledPixels(200));
    setWindowTitle(tr("Add View"));
    setObjectName(QStringLiteral("BoxDialog_CAddViewProjectDlg"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaledPixels(60), scaledPixels(30), scaledPixels(60), scaledPixels(30));
    layout->setSpacing(scaledPixels(20));

    auto *nameRow = new QHBoxLayout;
    m_nameLabel = new QLabel(tr("Name:"), this);
    m_nameLabel->setFixedHeight(scaledPixels(30));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setFixedHeight(scaledPixels(30));
    m_nameEdit->setPlaceholderText(tr("Input view name please"));
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_nameEdit);
    layout->addLayout(nameRow);

    auto *buttonRow = new QHBoxLayout;
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_save->setFixedSize(scaledPixels(80), scaledPixels(35));
    m_save->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedHeight(scaledPixels(35));
    m_cancel->setFixedWidth(scaledPixels(80));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_cancel);
    layout->addLayout(buttonRow);

    connect(m_save, &QToolButton::clicked, this, &CAddViewProjectDlg::onSave);
    connect(m_cancel, &QToolButton::clicked, this, &CAddViewProjectDlg::onCancel);
}

QString CAddViewProjectDlg::checkName(const QString &name)
{
    // The limit counts bytes in the local 8-bit encoding, not characters: 32 characters of two
    // bytes each make 64 and are refused, 31 make 62 and pass.
    const qsizetype bytes = name.toLocal8Bit().size();
    if (bytes == 0)
        return tr("Input view name!");
    if (bytes > kMaxNameBytes)
        return QStringLiteral("%1 %2 %3").arg(tr("View name"), tr("Maximum character limit is")).arg(kMaxNameBytes);
    if (name.contains(QLatin1Char('\'')))
        return tr("View name can't contains American single quotes!");
    return QString();
}

void CAddViewProjectDlg::onSave()
{
    const QString name = m_nameEdit->text();
    const QString refusal = checkName(name);
    if (!refusal.isEmpty()) {
        showFancyMessage(refusal);
        return;
    }
    // Directly connected receivers run inside this emit, so they have finished before the dialog
    // closes.
    Q_EMIT viewSaved(name);
    close();
}

void CAddViewProjectDlg::onCancel()
{
    close();
}
