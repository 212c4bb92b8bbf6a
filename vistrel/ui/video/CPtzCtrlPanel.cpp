#include "CPtzCtrlPanel.h"

#include "CCommandButton.h"
#include "CPTZButtons.h"
#include "CPointTourDialog.h"
#include "PanelPlacement.h"
#include "ui/CDialogTitle.h"
#include "ui/CSkinManager.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A preset or cruise number as the box shows it.
int boxNumber(const QComboBox *box)
{
    return box->currentText().toInt(nullptr, 10);
}

} // namespace

CPtzCtrlPanel::CPtzCtrlPanel(QWidget *parent)
    : QDialog(parent)
{
    initUi();
    retranslateUi();
    initConnections();
    setObjectName(QStringLiteral("PtzCtrlPanel"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(scaledPixels(220), scaledPixels(180));
}

void CPtzCtrlPanel::initUi()
{
    const QString images = skinPath();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setAlignment(Qt::AlignTop);

    m_title = new CDialogTitle(this);
    m_title->setTitle(tr("PTZ"));
    // The skin's title colour: black would vanish on the dark title band.
    m_title->setTitleColor(skinColor(SkinTitleTextColor));
    m_title->setMinButtonHidden(true);
    m_title->hideMaxButton();
    m_title->setSkinPath(images);
    m_title->setFixedHeight(scaledPixels(20));
    layout->addWidget(m_title);

    auto *hidden = new QLabel(this);
    hidden->hide();
    layout->addWidget(hidden);

    // The pad and the lens grid.
    auto *padRow = new QHBoxLayout;
    padRow->setContentsMargins(0, 3, 0, 3);
    padRow->setSpacing(2);
    m_pad = new CPTZButtons(this);
    padRow->addWidget(m_pad);
    auto *lensGrid = new QGridLayout;
    lensGrid->setContentsMargins(0, 0, 0, 0);
    lensGrid->setHorizontalSpacing(2);
    lensGrid->setVerticalSpacing(5);
    const struct
    {
        int row;
        int column;
        int code;
        const char *name;
        const char *icon;
    } lenses[] = {
        { 0, 0, 8, QT_TR_NOOP("ZoomReduce"), "/icons/image_narrow.png" },
        { 0, 2, 9, QT_TR_NOOP("ZoomAdd"), "/icons/image_enlarg.png" },
        { 1, 0, 13, QT_TR_NOOP("IrisReduce"), "/icons/iris_narrow.png" },
        { 1, 2, 12, QT_TR_NOOP("IrisAdd"), "/icons/iris_enlarg.png" },
        { 2, 0, 10, QT_TR_NOOP("FocusReduce"), "/icons/focus_narrow.png" },
        { 2, 2, 11, QT_TR_NOOP("FocusAdd"), "/icons/focus_enlarg.png" },
    };
    for (const auto &lens : lenses) {
        auto *button = new CCommandButton(this);
        button->setCommand(lens.code);
        button->setToolTip(tr(lens.name));
        button->setIconSize(QSize(scaledPixels(16), scaledPixels(16)));
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(QIcon(images + QLatin1String(lens.icon)));
        button->setStyleSheet(lens.column == 0
                ? QStringLiteral("CCommandButton{border-radius:0px;border-top-left-radius:3px;"
                                 "border-bottom-left-radius:3px;}")
                : QStringLiteral("CCommandButton{border-radius:0px;border-top-right-radius:3px;"
                                 "border-bottom-right-radius:3px;}"));
        if (lens.code == 8) {
            button->setMinimumSize(scaledPixels(24), scaledPixels(24));
            button->setMaximumSize(scaledPixels(24), scaledPixels(24));
        } else if (lens.code == 10) {
            button->setMaximumSize(scaledPixels(26), scaledPixels(24));
        } else {
            button->setMinimumSize(scaledPixels(26), scaledPixels(24));
            button->setMaximumSize(scaledPixels(26), scaledPixels(24));
        }
        lensGrid->addWidget(button, lens.row, lens.column);
        m_lens[lens.code - 8] = button;
    }
    const char *const lensNames[] = { QT_TR_NOOP("Zoom"), QT_TR_NOOP("Iris"), QT_TR_NOOP("Focus") };
    for (int row = 0; row < 3; ++row) {
        auto *label = new QLabel(tr(lensNames[row]), this);
        label->setFixedSize(scaledPixels(60), scaledPixels(24));
        label->setAlignment(Qt::AlignCenter);
        lensGrid->addWidget(label, row, 1);
    }
    padRow->addLayout(lensGrid);
    layout->addLayout(padRow);

    // The step row.
    auto *stepRow = new QHBoxLayout;
    stepRow->setContentsMargins(6, 0, 6, 4);
    stepRow->setSpacing(3);
    m_stepLabel = new QLabel(this);
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setFixedHeight(scaledPixels(22));
    m_speed->setRange(1, 8);
    m_speed->setPageStep(1);
    m_speed->setValue(5);
    m_speedValue = new QLabel(QStringLiteral("5"), this);
    m_extend = new QToolButton(this);
    m_extend->setCheckable(true);
    m_extend->setIcon(QIcon(images + QStringLiteral("/icons/extend.png")));
    m_extend->setFixedSize(scaledPixels(26), scaledPixels(24));
    stepRow->addWidget(m_stepLabel);
    stepRow->addWidget(m_speed);
    stepRow->addWidget(m_speedValue);
    stepRow->addWidget(m_extend);
    layout->addLayout(stepRow);

    auto *gap = new QFrame(this);
    gap->setFixedHeight(20);
    layout->addWidget(gap);

    // The preset and cruise rows.
    auto *rows = new QVBoxLayout;
    rows->setSpacing(scaledPixels(10));
    const struct
    {
        const char *tip;
        const char *icon;
        void (CPtzCtrlPanel::*slot)();
    } buttons[] = {
        { QT_TR_NOOP("Jump Preset"), "/buttons/preset_jump.png", &CPtzCtrlPanel::onGotoBtnClicked },
        { QT_TR_NOOP("Add Preset"), "/buttons/plus.png", &CPtzCtrlPanel::onAddBtnClicked },
        { QT_TR_NOOP("Reduce Preset"), "/buttons/reduce.png", &CPtzCtrlPanel::onDelBtnClicked },
        { QT_TR_NOOP("Start Tour"), "/buttons/ptz_start.png", &CPtzCtrlPanel::onStartBtnClicked },
        { QT_TR_NOOP("Stop Tour"), "/buttons/ptz_stop.png", &CPtzCtrlPanel::onStopBtnClicked },
        { QT_TR_NOOP("Set Tour"), "/buttons/config.png", &CPtzCtrlPanel::onEditBtnClicked },
    };
    for (int r = 0; r < 2; ++r) {
        auto *row = new QHBoxLayout;
        row->setSpacing(3);
        row->addWidget(new QLabel(r == 0 ? tr("Preset:") : tr("Cruise:"), this));
        auto *box = new QComboBox(this);
        box->setFixedHeight(scaledPixels(20));
        for (int i = 1; i <= 255; ++i)
            box->addItem(QString::number(i));
        row->addWidget(box);
        (r == 0 ? m_presetBox : m_cruiseBox) = box;
        for (int b = r * 3; b < r * 3 + 3; ++b) {
            auto *button = new QToolButton(this);
            button->setObjectName(QStringLiteral("CommonToolButton"));
            button->setToolTip(tr(buttons[b].tip));
            button->setMinimumSize(scaledPixels(20), scaledPixels(20));
            button->setMaximumSize(scaledPixels(20), scaledPixels(20));
            button->setIconSize(QSize(scaledPixels(16), scaledPixels(16)));
            button->setIcon(QIcon(images + QLatin1String(buttons[b].icon)));
            connect(button, &QToolButton::clicked, this, buttons[b].slot);
            row->addWidget(button);
            m_rowButtons[b] = button;
        }
        rows->addLayout(row);
    }
    layout->addLayout(rows);

    m_tourDialog = new CPointTourDialog(this);
    connect(m_tourDialog, &CPointTourDialog::cruiseControl, this, &CPtzCtrlPanel::cruiseControl);
    m_extend->hide();
}

void CPtzCtrlPanel::retranslateUi()
{
    m_stepLabel->setText(tr("Step"));
}

void CPtzCtrlPanel::initConnections()
{
    connect(m_speed, &QSlider::valueChanged, m_speedValue, qOverload<int>(&QLabel::setNum));
    connect(m_pad, &CPTZButtons::clicked, this, &CPtzCtrlPanel::ptzContral);
    for (CCommandButton *button : m_lens)
        connect(button, &CCommandButton::clicked, this, &CPtzCtrlPanel::ptzContral);
    connect(m_speed, &QSlider::valueChanged, this, &CPtzCtrlPanel::onSpeedValueChange);
    connect(m_extend, &QToolButton::clicked, this, &CPtzCtrlPanel::onShowExtend);
}

CCommandButton *CPtzCtrlPanel::lensButton(int code) const
{
    return code >= 8 && code <= 13 ? m_lens[code - 8] : nullptr;
}

QToolButton *CPtzCtrlPanel::rowButton(int index) const
{
    return index >= 0 && index < 6 ? m_rowButtons[index] : nullptr;
}

void CPtzCtrlPanel::setPtzEnabled(bool enabled)
{
    m_pad->setEnabled(enabled);
    for (CCommandButton *button : m_lens)
        button->setEnabled(enabled);
    m_speed->setEnabled(enabled);
}

void CPtzCtrlPanel::setExtendWidget(QWidget *widget)
{
    m_extendWidget = widget;
    if (!widget)
        return;
    widget->setParent(this, Qt::Window | Qt::FramelessWindowHint);
    widget->setVisible(m_extend->isChecked());
    const int w = std::max(width(), widget->width());
    resize(w, height());
    widget->resize(w, widget->height());
}

void CPtzCtrlPanel::placeExtendWidget()
{
    const QRect g = geometry();
    m_extendWidget->move(g.left(), g.bottom() + 1);
}

void CPtzCtrlPanel::onSpeedValueChange(int value)
{
    Q_EMIT ptzContral(24, value);
}

void CPtzCtrlPanel::onShowExtend(bool checked)
{
    if (m_extendWidget)
        m_extendWidget->setVisible(checked);
}

void CPtzCtrlPanel::onGotoBtnClicked()
{
    Q_EMIT ptzContral(14, boxNumber(m_presetBox));
}

void CPtzCtrlPanel::onAddBtnClicked()
{
    Q_EMIT ptzContral(15, boxNumber(m_presetBox));
}

void CPtzCtrlPanel::onDelBtnClicked()
{
    Q_EMIT ptzContral(16, boxNumber(m_presetBox));
}

void CPtzCtrlPanel::onStartBtnClicked()
{
    Q_EMIT ptzContral(17, boxNumber(m_cruiseBox));
}

void CPtzCtrlPanel::onStopBtnClicked()
{
    Q_EMIT ptzContral(18, boxNumber(m_cruiseBox));
}

void CPtzCtrlPanel::onEditBtnClicked()
{
    m_tourDialog->setTourNumber(boxNumber(m_cruiseBox));
    m_tourDialog->exec();
}

bool CPtzCtrlPanel::event(QEvent *event)
{
    if (m_extendWidget) {
        switch (event->type()) {
        case QEvent::Move:
            placeExtendWidget();
            break;
        case QEvent::Show:
            if (m_extend->isChecked())
                m_extendWidget->show();
            placeExtendWidget();
            break;
        case QEvent::Hide:
            m_extendWidget->hide();
            break;
        default:
            break;
        }
    }
    return QDialog::event(event);
}

void CPtzCtrlPanel::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centreOnOwnScreen(this);
}
