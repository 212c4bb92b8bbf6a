// Asked when the "Time Download" button of a finished span is clicked: open
// the downloaded file's folder, download a further span, or nothing. Closing
// it by its frame leaves the choice 0, which callers treat like "Cancel".
#pragma once

#include <QDialog>

class QToolButton;

class CDownloadByTimeFinishedDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { NoChoice = 0, OpenFilePath = 1, ContinueDownload = 2, CancelChoice = 3 };

    explicit CDownloadByTimeFinishedDialog(QWidget *parent = nullptr);

    int choice() const { return m_choice; }

    QToolButton *openFileButton() const { return m_openFileButton; }
    QToolButton *continueButton() const { return m_continueButton; }
    QToolButton *cancelButton() const { return m_cancelButton; }

public Q_SLOTS:
    void onOpenFileBtnClick();
    void onContinueDownloadBtnClick();
    void onCancel();

private:
    void choose(int choice);

    int m_choice = NoChoice;
    QToolButton *m_openFileButton = nullptr;
    QToolButton *m_continueButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
};
