// A table with a frozen first column that covers itself with a loading
// animation while its rows are fetched: the overlay shows exactly while the
// table is disabled (decided again at every show and every change of the
// enabled state), and its owners may emit showLoading() / hideLoading()
// around a fetch themselves. Large form: a 124 x 124 label; small form:
// 64 x 64 (not scaled).
#pragma once

#include "FreezeTableWidget.h"

class QLabel;
class QMovie;

class CLoadingTableView : public FreezeTableWidget
{
    Q_OBJECT

public:
    explicit CLoadingTableView(QWidget *parent = nullptr, int reserved = 0, bool large = true);

    QWidget *overlay() const { return m_overlay; }
    QLabel *loadingLabel() const { return m_loadingLabel; }
    QMovie *loadingMovie() const { return m_movie; }

Q_SIGNALS:
    void showLoading();
    void hideLoading();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_overlay = nullptr;
    QLabel *m_loadingLabel = nullptr;
    QMovie *m_movie = nullptr;
};
