/*
 * Sends a search for plate list entries to the camera. The constructor builds the form, connects
 * the slots while neither combo box has a selection, then selects the first entries so that the
 * slots set the opening state. onBtnSeek turns the inputs of the chosen mode into the query buffer
 * and sends it through m_requests. setDeviceChannel only stores the target, so it has to come
 * before a search. Answers arrive on a CGlobalLogic signal and are matched by device, list
 * sub-code and function code.
 */
#include "CLPRBlackListOpertionWidget.h"

#include "core/CGlobalLogic.h"
#include "core/RecordText.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

CLPRBlackListOpertionWidget::CLPRBlackListOpertionWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(scaledPixels(847), scaledPixels(550));
    setWindowTitle(QStringLiteral("CLPRBlackListOpertionWidget"));
    // A QWidget subclass does not paint a style sheet background of its own unless this attribute
    // is set.
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(15);
    auto *top = new QGridLayout();
    top->setObjectName(QStringLiteral("gridLayout_3"));
    top->setSpacing(10);
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto tool = [this](const char *name, const QString &text) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setMinimumSize(scaledPixels(75), scaledPixels(25));
        return b;
    };
    top->addWidget(label("labelBlackWhiteList", tr("Black Or White List")), 0, 0);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("comboBoxBlackWhiteList"));
    m_list->setFixedWidth(scaledPixels(100));
    top->addWidget(m_list, 0, 1, Qt::AlignLeft);
    top->addWidget(label("labelSeekMode", tr("Seek Mode")), 1, 0);
    m_seekMode = new QComboBox(this);
    m_seekMode->setObjectName(QStringLiteral("comboBoxSeekMode"));
    m_seekMode->setMinimumSize(scaledPixels(100), scaledPixels(20));
    top->addWidget(m_seekMode, 1, 1, Qt::AlignLeft);
    // The text here is only a start value: selecting the first seek mode at the end of the
    // constructor changes it to "Plate".
    m_plateLabel = label("labelPlate", tr("Date"));
    top->addWidget(m_plateLabel, 2, 0);
    auto *seekRow = new QHBoxLayout();
    m_plate = new QLineEdit(this);
    m_plate->setObjectName(QStringLiteral("lineEditPlate"));
    seekRow->addWidget(m_plate);
    m_begin = new QDateEdit(this);
    m_begin->setObjectName(QStringLiteral("dateEditBegin"));
    seekRow->addWidget(m_begin);
    m_end = new QDateEdit(this);
    m_end->setObjectName(QStringLiteral("dateEditEnd"));
    seekRow->addWidget(m_end);
    QToolButton *seek = tool("toolButtonSeek", tr("Seek"));
    seekRow->addWidget(seek);
    seekRow->addStretch();
    top->addLayout(seekRow, 2, 1);
    column->addLayout(top);

    auto *body = new QHBoxLayout();
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("tableViewShow"));
    m_view->setFixedWidth(scaledPixels(390));
    body->addWidget(m_view);
    auto *side = new QVBoxLayout();
    QToolButton *add = tool("toolButtonAdd", tr("Add"));
    QToolButton *remove = tool("toolButtonDelete", tr("Delete"));
    QToolButton *update = tool("toolButtonUpdate", tr("Update"));
    side->addWidget(add);
    side->addWidget(remove);
    side->addWidget(update);
    side->addStretch();
    body->addLayout(side);
    body->addStretch();
    column->addLayout(body, 1);

    setObjectName(QStringLiteral("CLPRBlackListOpertionWidget"));
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({ tr("Plate"), tr("Begin Time"), tr("End Time") });
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setColumnWidth(0, scaledPixels(100));
    m_view->setColumnWidth(1, scaledPixels(100));
    // The first two columns take 100 units each of the view's 390, so the end time stretches over
    // what is left, a little under 190.
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    m_list->addItem(tr("White List"));
    m_list->addItem(tr("Black List"));
    m_seekMode->addItem(tr("Plate"));
    m_seekMode->addItem(tr("Date"));
    // addItem on an empty combo box already selects entry 0. Going back to -1 makes the later
    // setCurrentIndex(0) a real change, so the signal fires and onStateChangedSeekMode hides the
    // date fields. Without this step both the plate and the date inputs would show at first.
    m_list->setCurrentIndex(-1);
    m_seekMode->setCurrentIndex(-1);
    m_begin->setDate(QDate::currentDate());
    m_end->setDate(QDate::currentDate().addDays(1));

    connect(m_list, &QComboBox::currentIndexChanged, this, &CLPRBlackListOpertionWidget::onStateChangedBlackWhiteList);
    connect(m_seekMode, &QComboBox::currentIndexChanged, this, &CLPRBlackListOpertionWidget::onStateChangedSeekMode);
    connect(seek, &QToolButton::clicked, this, &CLPRBlackListOpertionWidget::onBtnSeek);
    connect(add, &QToolButton::clicked, this, &CLPRBlackListOpertionWidget::onBtnAdd);
    connect(update, &QToolButton::clicked, this, &CLPRBlackListOpertionWidget::onBtnUpdate);
    connect(remove, &QToolButton::clicked, this, &CLPRBlackListOpertionWidget::onBtnDelete);
    // The connections above hold pointers, so the shared name does not disturb them, but from here
    // on findChild can no longer tell these four buttons apart by name.
    for (QToolButton *b : { seek, add, remove, update })
        b->setObjectName(QStringLiteral("CommonToolButton"));
    m_list->setCurrentIndex(0);
    m_seekMode->setCurrentIndex(0);
    // The result is not read back: an answer only frees the query's copy.
    connect(CGlobalLogic::Instance(), &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig,
        this, [this](long device, int subCode, int code, int) {
            // This signal carries the list sub-code where the entry and exit page's signals carry
            // the channel, so a white list search is looked up under 3 and a black list search
            // under 9. The answer's own device is used, not m_device, so a search is still
            // released after the page has moved to another device.
            m_requests.take(CPlateRequestBook::Read, device, subCode, code);
        });
}

CLPRBlackListOpertionWidget::~CLPRBlackListOpertionWidget() = default;

// Takes effect with the next search; nothing is sent and the table is left as it is.
void CLPRBlackListOpertionWidget::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

void CLPRBlackListOpertionWidget::onStateChangedBlackWhiteList(int) { }

void CLPRBlackListOpertionWidget::onStateChangedSeekMode(int index)
{
    // An index of -1, no selection, leaves the fields as they are.
    if (index != 0 && index != 1)
        return;
    // Plate and dates share one row and one label, so exactly one kind of input is visible at a
    // time.
    const bool byDate = index == 1;
    m_begin->setVisible(byDate);
    m_end->setVisible(byDate);
    m_plate->setVisible(!byDate);
    m_plateLabel->setText(byDate ? tr("Date") : tr("Plate"));
}

void CLPRBlackListOpertionWidget::onBtnSeek()
{
    // The buffer is allocated at the first search and used again for later ones, so it must be
    // wiped each time: otherwise a plate from an earlier search would stay beside the dates of a
    // new one.
    if (!m_query)
        m_query.reset(new unsigned char[TESRA_LPR_LIST_QUERY_SIZE]);
    std::memset(m_query.get(), 0, TESRA_LPR_LIST_QUERY_SIZE);
    // The query is laid over the first item of the buffer; the items after it stay zero.
    auto *item = reinterpret_cast<Tesra_LPRListItemRecord *>(m_query.get());
    // Only the fields of the chosen mode are filled: a date search leaves the plate zero, a plate
    // search leaves both times zero.
    if (m_seekMode->currentIndex() != 0) {
        RecordText::copy(
            item->BeginTime, sizeof item->BeginTime, m_begin->date().toString(QStringLiteral("yyyy-MM-dd")));
        RecordText::copy(item->EndTime, sizeof item->EndTime, m_end->date().toString(QStringLiteral("yyyy-MM-dd")));
    } else {
        const QString plate = m_plate->text();
        // Leaves before the table is emptied or anything is sent, so the table keeps its content;
        // the query buffer has already been wiped.
        if (plate.isEmpty()) {
            showFancyMessage(tr("Empty Plate Code"));
            return;
        }
        RecordText::copy(item->Plate, sizeof item->Plate, plate);
    }
    m_model->removeRows(0, m_model->rowCount());
    m_model->clear();
    // The combo box index serves as the list number, so the order of its entries matters: white is
    // 0 x 6 + 3 = 3, black is 1 x 6 + 3 = 9. Swapping the two entries would search the wrong list.
    const int subCode = m_list->currentIndex() * TESRA_LPR_LIST_OPERATIONS + TESRA_LPR_LIST_SEEK;
    m_requests.send(CPlateRequestBook::Read, m_device, m_channel, TESRA_FUNC_LIST_FILE, m_query.get(),
        TESRA_LPR_LIST_QUERY_SIZE, subCode, TESRA_LPR_LIST_QUERY_ITEMS, "");
}

void CLPRBlackListOpertionWidget::onBtnAdd() { }

void CLPRBlackListOpertionWidget::onBtnDelete() { }

void CLPRBlackListOpertionWidget::onBtnUpdate() { }
