// A page for single entries of the plate camera's white or black list: it
// searches a list by plate or by date range (function code 7, sub-code
// list x 6 + 3, flag 512, a 34,820-byte query buffer whose first item is the
// query). Add, delete and update have no effect yet and the search result is
// not read back, so the table stays empty. Nothing in the program creates it.
// A plate longer than the query's 19 bytes is cut at a UTF-8 boundary.
#pragma once

#include "CPlateRequestBook.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CLPRBlackListOpertionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CLPRBlackListOpertionWidget(QWidget *parent = nullptr);
    ~CLPRBlackListOpertionWidget() override;

    void setDeviceChannel(long device, int channel);

    QComboBox *listCombo() const { return m_list; }
    QComboBox *seekModeCombo() const { return m_seekMode; }
    QLabel *plateLabel() const { return m_plateLabel; }
    QLineEdit *plateEdit() const { return m_plate; }
    QDateEdit *beginEdit() const { return m_begin; }
    QDateEdit *endEdit() const { return m_end; }
    QTableView *tableView() const { return m_view; }
    QStandardItemModel *model() const { return m_model; }
    // The last query made, of which the library got a copy; null before the
    // first search.
    const unsigned char *queryBuffer() const { return m_query.get(); }

public Q_SLOTS:
    void onStateChangedBlackWhiteList(int index);
    void onStateChangedSeekMode(int index);
    void onBtnSeek();
    void onBtnAdd();
    void onBtnDelete();
    void onBtnUpdate();

private:
    QComboBox *m_list = nullptr;
    QComboBox *m_seekMode = nullptr;
    QLabel *m_plateLabel = nullptr;
    QLineEdit *m_plate = nullptr;
    QDateEdit *m_begin = nullptr;
    QDateEdit *m_end = nullptr;
    QTableView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
    std::unique_ptr<unsigned char[]> m_query;
    long m_device = 0;
    int m_channel = 0;
    CPlateRequestBook m_requests;
};
