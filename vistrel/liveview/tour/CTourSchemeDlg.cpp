/*
 * Lays out a form with a name line, a description box and two buttons, all built in the
 * constructor. Either button only ends the dialog, as accepted or rejected, and the texts stay in
 * the widgets for the caller to read through the accessors.
 */
#include "CTourSchemeDlg.h"

#include "core/CMainIni.h"
#include "ui/ScaledPixels.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>

CTourSchemeDlg::CTourSchemeDlg(QWidget *parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CTourSchemeDlg"));
    resize(scaledPixels(362), scaledPixels(283));
    m_layoutWidget = new QWidget(this);
    m_layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    // The grid belongs to this child and not to the dialog, so the form keeps its place and size
    // when the dialog is resized.
    m_layoutWidget->setGeometry(QRect(scaledPixels(20), scaledPixels(20), scaledPixels(318), scaledPixels(249)));
    m_grid = new QGridLayout(m_layoutWidget);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(6);
    m_grid->setContentsMargins(0, 0, 0, 0);

    m_planNameLabel = new QLabel(m_layoutWidget);
    m_planNameLabel->setObjectName(QStringLiteral("lbPlanName"));
    m_grid->addWidget(m_planNameLabel, 0, 0);
    m_planName = new QLineEdit(m_layoutWidget);
    m_planName->setObjectName(QStringLiteral("lePlanName"));
    m_grid->addWidget(m_planName, 0, 1, 1, 3);
    m_descriptionLabel = new QLabel(m_layoutWidget);
    m_descriptionLabel->setObjectName(QStringLiteral("lbDescription"));
    m_grid->addWidget(m_descriptionLabel, 1, 0);
    m_description = new QTextEdit(m_layoutWidget);
    m_description->setObjectName(QStringLiteral("teDescription"));
    // Pasted text loses its formatting, so the description stays plain.
    m_description->setAcceptRichText(false);
    m_grid->addWidget(m_description, 1, 1, 2, 3);
    // Shares row 2 with the lower part of the description box and takes up the height there, which
    // keeps the label near the top of the box.
    m_grid->addItem(
        new QSpacerItem(scaledPixels(20), scaledPixels(168), QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    // Takes the spare width of the button row, which pushes both buttons to the right.
    m_grid->addItem(
        new QSpacerItem(scaledPixels(68), scaledPixels(20), QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1);
    m_ok = new QPushButton(m_layoutWidget);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_grid->addWidget(m_ok, 3, 2);
    m_cancel = new QPushButton(m_layoutWidget);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_grid->addWidget(m_cancel, 3, 3);

    setWindowTitle(QStringLiteral("CTourSchemeDlg"));
    m_planNameLabel->setText(tr("Plan name:"));
    m_descriptionLabel->setText(tr("Description:"));
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));

    connect(m_ok, &QPushButton::clicked, this, &CTourSchemeDlg::onOKBtnClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CTourSchemeDlg::onOKBtnClicked()
{
    // The fields are not checked, so an empty name is accepted too.
    accept();
}
