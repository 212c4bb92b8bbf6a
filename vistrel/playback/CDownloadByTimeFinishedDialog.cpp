/*
 * Offers three actions after a span download and records which one was clicked. The constructor
 * stacks the buttons and wires each to its own slot; the slots all go through choose(), which
 * stores the choice and closes the dialog. The caller runs exec() and then reads choice().
 */
#include "CDownloadByTimeFinishedDialog.h"

#include "ui/ScaledPixels.h"

#include <QToolButton>
#include <QVBoxLayout>

CDownloadByTimeFinishedDialog::CDownloadByTimeFinishedDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDownloadByTimeFinishedDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(scaledPixels(5));
    const int margin = scaledPixels(15);
    layout->setContentsMargins(margin, margin, margin, margin);

    auto makeButton = [this, layout](const QString &text) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setObjectName(QStringLiteral("CommonToolButton"));
        button->setFixedSize(scaledPixels(155), scaledPixels(30));
        layout->addWidget(button);
        return button;
    };
    m_openFileButton = makeButton(tr("Open file path"));
    m_continueButton = makeButton(tr("Continue download"));
    m_cancelButton = makeButton(tr("Cancel"));
    setFixedSize(scaledPixels(185), scaledPixels(120));

    connect(m_openFileButton, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onOpenFileBtnClick);
    connect(m_continueButton, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick);
    connect(m_cancelButton, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onCancel);
}

// The choice must be stored before close(), which ends the caller's exec(). Closing counts as a
// rejection for QDialog, so exec() returns Rejected for all three buttons and only choice() tells
// them apart.
void CDownloadByTimeFinishedDialog::choose(int choice)
{
    m_choice = choice;
    close();
}

void CDownloadByTimeFinishedDialog::onOpenFileBtnClick()
{
    choose(OpenFilePath);
}

void CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick()
{
    choose(ContinueDownload);
}

void CDownloadByTimeFinishedDialog::onCancel()
{
    choose(CancelChoice);
}
