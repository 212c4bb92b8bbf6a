#include "CPointTourDialog.h"

#include "core/CMainIni.h"
#include "ui/BoxDialogPainting.h"
#include "ui/CSkinManager.h"
#include "ui/CWindowDragger.h"
#include "ui/FancyMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// An empty or unreadable field counts as 0.
int fieldNumber(const QString &text)
{
    return text.toInt(nullptr, 10);
}

} // namespace

CPointTourDialog::CPointTourDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("BoxDialog_CPointTourDialog"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(20, 40, 20, 20);

    auto *cruiseLabel = new QLabel(tr("Cruise:"), this);
    cruiseLabel->setObjectName(QStringLiteral("label"));
    m_leCruise = new QLineEdit(QStringLiteral("1"), this);
    m_leCruise->setObjectName(QStringLiteral("m_leCruise"));
    m_leCruise->setEnabled(false);
    grid->addWidget(cruiseLabel, 0, 0);
    grid->addWidget(m_leCruise, 0, 1, 1, 4);

    auto *presetLabel = new QLabel(tr("Preset:"), this);
    presetLabel->setObjectName(QStringLiteral("label_2"));
    m_cmbPreset = new QComboBox(this);
    m_cmbPreset->setObjectName(QStringLiteral("m_cmbPreset"));
    for (int i = 1; i <= 255; ++i)
        m_cmbPreset->addItem(QString::number(i));
    grid->addWidget(presetLabel, 1, 0);
    grid->addWidget(m_cmbPreset, 1, 1, 1, 4);

    auto *stayLabel = new QLabel(tr("Stay Time"), this);
    stayLabel->setObjectName(QStringLiteral("label_3"));
    auto *stayRow = new QHBoxLayout;
    stayRow->setObjectName(QStringLiteral("horizontalLayout"));
    stayRow->setSpacing(6);
    m_leStayTime = new QLineEdit(QStringLiteral("5"), this);
    m_leStayTime->setObjectName(QStringLiteral("m_leStayTime"));
    m_leStayTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]")), m_leStayTime));
    auto *unit = new QLabel(tr("S"), this);
    unit->setObjectName(QStringLiteral("label_4"));
    stayRow->addWidget(m_leStayTime);
    stayRow->addWidget(unit);
    grid->addWidget(stayLabel, 2, 0);
    grid->addLayout(stayRow, 2, 1, 1, 4);

    auto makeButton = [this](const QString &text) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The style sheet's selector for the dialog's buttons.
        button->setObjectName(QStringLiteral("CommonToolButton"));
        return button;
    };
    m_btnAdd = makeButton(tr("Add"));
    m_btnRemove = makeButton(tr("Remove"));
    m_btnClear = makeButton(tr("Clear"));
    grid->addWidget(m_btnAdd, 3, 0);
    grid->addWidget(m_btnRemove, 3, 2);
    grid->addWidget(m_btnClear, 3, 4);

    setWindowTitle(tr("CPointTourDialog"));
    setFixedSize(278, 177);

    m_btnClose = new QToolButton(this);
    m_btnClose->setObjectName(QStringLiteral("SysClose"));
    m_btnClose->setToolTip(tr("Close"));
    m_btnClose->setFixedSize(20, 20);
    m_btnClose->setIconSize(QSize(20, 20));
    m_btnClose->setIcon(QIcon(skinPath() + QStringLiteral("/buttons/sys_cls.png")));
    m_btnClose->move(width() - 25, (CMainIni::getBoxDialogTitleHeight() - 20) / 2);

    // An empty spot works as the caption.
    new CWindowDragger(this);

    connect(m_btnAdd, &QToolButton::clicked, this, &CPointTourDialog::onAddPreset);
    connect(m_btnRemove, &QToolButton::clicked, this, &CPointTourDialog::onRemovePreset);
    connect(m_btnClear, &QToolButton::clicked, this, &CPointTourDialog::onClearPreset);
    connect(m_btnClose, &QToolButton::clicked, this, &CPointTourDialog::onBtnClose);
}

void CPointTourDialog::setTourNumber(int number)
{
    m_leCruise->setText(QString::number(number));
}

void CPointTourDialog::onAddPreset()
{
    const int stay = fieldNumber(m_leStayTime->text());
    if (stay < 5) {
        showFancyMessage(tr("Stay time must be more than 5 seconds"));
        return;
    }
    Q_EMIT cruiseControl(19, fieldNumber(m_leCruise->text()), fieldNumber(m_cmbPreset->currentText()), stay);
}

void CPointTourDialog::onRemovePreset()
{
    Q_EMIT cruiseControl(20, fieldNumber(m_leCruise->text()), fieldNumber(m_cmbPreset->currentText()),
        fieldNumber(m_leStayTime->text()));
}

void CPointTourDialog::onClearPreset()
{
    Q_EMIT cruiseControl(21, fieldNumber(m_leCruise->text()), 0, 0);
}

void CPointTourDialog::onBtnClose()
{
    close();
}

void CPointTourDialog::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        paintBoxDialogTitle(painter, width(), 65, windowTitle());
    }
    QWidget::paintEvent(event);
}

void CPointTourDialog::resizeEvent(QResizeEvent *event)
{
    setMask(roundedWindowMask(size(), CMainIni::getBoxDialogTitleArcR()));
    QDialog::resizeEvent(event);
}
