#include "CAddViewProjectDlg.h"

#include "core/CMainIni.h"
#include "ui/FancyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The library's name field is 64 bytes with its terminator: a longer name
// would be stored cut.
const int kMaxNameBytes = 63;

int scaled(int pixels)
{
    return static_cast<int>(static_cast<float>(pixels) * CMainIni::getScale());
}

} // namespace

CAddViewProjectDlg::CAddViewProjectDlg(QWidget *parent)
    : CBoxDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(scaled(350), scaled(200));
    setWindowTitle(tr("Add View"));
    setObjectName(QStringLiteral("BoxDialog_CAddViewProjectDlg"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(60), scaled(30), scaled(60), scaled(30));
    layout->setSpacing(scaled(20));

    auto *nameRow = new QHBoxLayout;
    m_nameLabel = new QLabel(tr("Name:"), this);
    m_nameLabel->setFixedHeight(scaled(30));
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setFixedHeight(scaled(30));
    m_nameEdit->setPlaceholderText(tr("Input view name please"));
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_nameEdit);
    layout->addLayout(nameRow);

    auto *buttonRow = new QHBoxLayout;
    m_save = new QToolButton(this);
    m_save->setText(tr("Save"));
    m_save->setFixedSize(scaled(80), scaled(35));
    m_save->setObjectName(QStringLiteral("CommonToolButton"));
    m_cancel = new QToolButton(this);
    m_cancel->setText(tr("Cancel"));
    m_cancel->setFixedHeight(scaled(35));
    m_cancel->setFixedWidth(scaled(80));
    m_cancel->setObjectName(QStringLiteral("CommonToolButton"));
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_cancel);
    layout->addLayout(buttonRow);

    connect(m_save, &QToolButton::clicked, this, &CAddViewProjectDlg::onSave);
    connect(m_cancel, &QToolButton::clicked, this, &CAddViewProjectDlg::onCancel);
}

QString CAddViewProjectDlg::checkName(const QString &name)
{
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
    Q_EMIT viewSaved(name);
    close();
}

void CAddViewProjectDlg::onCancel()
{
    close();
}
