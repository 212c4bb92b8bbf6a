/*
 * Builds the alarm list page as a view on model 8 of the model manager and passes the operator's
 * actions back to that manager. The constructor makes the table, counter and clear button and
 * connects them. Presses and double-clicks end in calls of CModelManager, and the counter text is
 * renewed when its updateUnprocessedAlarmNum signal arrives. No alarm is changed here directly, so
 * the table shows whatever the shared model holds.
 */
#include "CAlarmInfoWidget.h"

#include "core/CMainIni.h"
#include "ui/CModelManager.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

CAlarmInfoWidget::CAlarmInfoWidget(QWidget *parent)
    : CDropWidget(parent)
{
    const float s = CMainIni::getScale();
    setObjectName(QStringLiteral("MainWidget_CAlarmInfoWidget"));
    // A style sheet background is painted on a QWidget subclass only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    m_maxAlarmInfoNum = CMainIni::getMaxAlarmInfoNum();
    CModelManager *models = CModelManager::Instance();
    QStandardItemModel *alarms = models->model(8);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(int(35 * s), int(30 * s), int(35 * s), int(30 * s));
    grid->addWidget(new QLabel(tr("Untreated") + QLatin1Char('/') + tr("All"), this), 0, 0);

    m_counterButton = new QToolButton(this);
    m_counterButton->setFixedSize(int(70 * s), int(25 * s));
    m_counterButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_counterButton->setText(QStringLiteral("%1/%1").arg(alarms->rowCount()));
    grid->addWidget(m_counterButton, 0, 1);

    m_clearButton = new QToolButton(this);
    m_clearButton->setText(tr("Clear List"));
    m_clearButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_clearButton->setFixedSize(int(70 * s), int(25 * s));
    grid->addWidget(m_clearButton, 0, 2);

    auto *filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 0, 3);

    // Shown by no version of the page; kept with the stored choice.
    auto *numberLabel = new QLabel(tr("Log Number"), this);
    auto *numberBox = new QComboBox(this);
    // The items read 3, 6 and 9 and carry 1, 2 and 3 as data. The stored choice is used as an
    // index, so 0 selects "3".
    for (int i = 1; i <= 3; ++i)
        numberBox->addItem(QString::number(3 * i), i);
    numberBox->setCurrentIndex(CMainIni::getLogsNumType());
    numberLabel->hide();
    numberBox->hide();
    grid->addWidget(numberLabel, 0, 4);
    grid->addWidget(numberBox, 0, 5);

    m_table = new QTableView(this);
    m_table->verticalHeader()->hide();
    // The model goes in before the column widths, because the header has no sections to size
    // without one.
    m_table->setModel(alarms);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // resizeEvent leaves this column alone and subtracts the same 40 * s, so both places must
    // change together.
    m_table->setColumnWidth(0, int(40 * s));
    // Starting widths only; resizeEvent replaces those of columns 1 to 5.
    m_table->setColumnWidth(1, 300);
    for (int column = 2; column <= 5; ++column)
        m_table->setColumnWidth(column, 180);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->setDefaultSectionSize(int(25 * s));
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    grid->addWidget(m_table, 1, 0, 1, 6);

    connect(models, &CModelManager::updateUnprocessedAlarmNum, this, &CAlarmInfoWidget::onUpdateAlarmNum);
    connect(m_counterButton, &QToolButton::clicked, this, &CAlarmInfoWidget::onProcessAllInfo);
    connect(m_table, &QTableView::doubleClicked, this, &CAlarmInfoWidget::onItemDoubleClicked);
    connect(m_clearButton, &QToolButton::clicked, models, &CModelManager::onClearList);
}

void CAlarmInfoWidget::onUpdateAlarmNum(int total, int unprocessed)
{
    // The signal gives the total first, the text shows it last: total 12 with 3 unprocessed reads
    // "3/12".
    m_counterButton->setText(QStringLiteral("%1/%2").arg(unprocessed).arg(total));
}

void CAlarmInfoWidget::onProcessAllInfo()
{
    // Row -1 stands for the whole list instead of a single alarm.
    CModelManager::Instance()->onProcessSatusChanged(-1, true);
}

void CAlarmInfoWidget::onItemDoubleClicked(const QModelIndex &index)
{
    // Only column 1 holds the status that toggles; double-clicks elsewhere do nothing.
    if (!index.isValid() || index.column() != 1)
        return;
    const bool processed = index.data(33).toBool();
    // The view's row is passed on as the model's row. That holds while the table sits on the model
    // directly; a sorting proxy between them would need the index mapped first.
    CModelManager::Instance()->onProcessSatusChanged(index.row(), !processed);
}

void CAlarmInfoWidget::resizeEvent(QResizeEvent *event)
{
    CDropWidget::resizeEvent(event);
    const float s = CMainIni::getScale();
    // What is left beside column 0 is split into sixths, two for column 1 and one for each of
    // columns 2 to 5. With a table 1240 wide and a scale of 1, w is 1200, which gives 400 and four
    // times 200. Integer division rounds down, so a few pixels may stay free.
    const int w = int(m_table->width() - 40 * s);
    m_table->setColumnWidth(1, 2 * w / 6);
    for (int column = 2; column <= 5; ++column)
        m_table->setColumnWidth(column, w / 6);
}
