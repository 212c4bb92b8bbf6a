/*
 * Lets the user pick CSV files and folders, asks the device library to import or export a whole
 * list, and copies list templates on the local disk. Two groups of the same build, one for each
 * list, differ only in the suffix of their object names, and the constructor finds fields and
 * buttons by these names before it renames the buttons. The browse slots fill the path fields; the
 * import, export and template slots read them and pass through importList, exportList or
 * exportModel. Imports and exports end in sendList and are reported later by
 * onUpdateBlackWhiteImportExportConfig, while a template copy is reported at once.
 */
#include "CLPRBlackWhiteListImportOrExportWidget.h"

#include "core/CGlobalLogic.h"
#include "platform/CAppFolder.h"
#include "platform/CWholeFile.h"
#include "tesralink/TesraDeviceRecords.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The name serves both the exported list and the template. A template export therefore fails in a
// folder that already holds an exported list of the same colour.
const QString kWhiteFile = QStringLiteral("WhiteList.csv");
const QString kBlackFile = QStringLiteral("BlackList.csv");

} // namespace

CLPRBlackWhiteListImportOrExportWidget::CLPRBlackWhiteListImportOrExportWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(scaledPixels(764), scaledPixels(481));
    setWindowTitle(QStringLiteral("CLPRBlackWhiteListImportOrExportWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("deviceConfigPage", true);

    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(10);
    column->setContentsMargins(20, 20, 20, 20);

    // Builds one list's group. The suffix makes the object names unique: "toolButtonImport" with
    // "White" gives "toolButtonImportWhite". The lookups below spell these names out, so a changed
    // base name or suffix has to be changed there too.
    auto buildGroup = [this](const QString &title, const char *suffix, const QString &modelText) -> QGroupBox * {
        auto *group = new QGroupBox(title, this);
        group->setObjectName(QStringLiteral("groupBox%1List").arg(QLatin1String(suffix)));
        auto *grid = new QGridLayout(group);
        grid->setSpacing(10);
        auto name = [suffix](const char *base) { return QLatin1String(base) + QLatin1String(suffix); };
        auto label = [group](const QString &objectName, const QString &text) {
            auto *l = new QLabel(text, group);
            l->setObjectName(objectName);
            return l;
        };
        auto edit = [group](const QString &objectName) {
            auto *e = new QLineEdit(group);
            e->setObjectName(objectName);
            // Paths come from the dialogs only.
            e->setEnabled(false);
            return e;
        };
        auto button = [group](const QString &objectName, const QString &text) {
            auto *b = new QToolButton(group);
            b->setObjectName(objectName);
            b->setText(text);
            b->setMinimumSize(scaledPixels(75), scaledPixels(25));
            return b;
        };
        grid->addWidget(label(name("labelImport"), tr("Import")), 0, 0);
        QLineEdit *importEdit = edit(name("lineEditImportPath"));
        grid->addWidget(importEdit, 0, 1);
        grid->addWidget(button(name("toolButtonImportBrowse"), tr("Browse")), 0, 2);
        grid->addWidget(button(name("toolButtonImport"), tr("Import")), 0, 3);
        grid->addWidget(label(name("labelExport"), tr("Export")), 1, 0);
        QLineEdit *exportEdit = edit(name("lineEditExportPath"));
        grid->addWidget(exportEdit, 1, 1);
        grid->addWidget(button(name("toolButtonExportBrowse"), tr("Browse")), 1, 2);
        grid->addWidget(button(name("toolButtonExport"), tr("Export")), 1, 3);
        // Spans columns 2 and 3, under the Browse and the Import and Export buttons.
        grid->addWidget(button(name("toolButtonExportModel"), modelText), 2, 2, 1, 2);
        return group;
    };
    QGroupBox *white = buildGroup(tr("White List"), "White", tr("Export White Model"));
    column->addWidget(white);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);
    QGroupBox *black = buildGroup(tr("Black List"), "Black", tr("Export Black Model"));
    column->addWidget(black);
    column->addStretch();
    auto *row = new QHBoxLayout();
    m_apply = new QToolButton(this);
    m_apply->setObjectName(QStringLiteral("toolButtonApply"));
    m_apply->setText(tr("Apply"));
    m_apply->setMinimumSize(scaledPixels(75), scaledPixels(25));
    row->addStretch();
    row->addWidget(m_apply);
    row->addStretch();
    column->addLayout(row);

    setObjectName(QStringLiteral("CLPRBlackWhiteListImportOrExportWidget"));
    m_importWhite = white->findChild<QLineEdit *>(QStringLiteral("lineEditImportPathWhite"));
    m_exportWhite = white->findChild<QLineEdit *>(QStringLiteral("lineEditExportPathWhite"));
    m_importBlack = black->findChild<QLineEdit *>(QStringLiteral("lineEditImportPathBlack"));
    m_exportBlack = black->findChild<QLineEdit *>(QStringLiteral("lineEditExportPathBlack"));

    using Self = CLPRBlackWhiteListImportOrExportWidget;
    // Pairs each button's object name with its slot. A name that matches no button makes findChild
    // return null, and connect then only prints a warning, leaving that button without effect.
    const struct
    {
        const char *name;
        void (Self::*slot)();
    } wiring[] = {
        { "toolButtonImportBrowseWhite", &Self::onBtnImportBrowseWhite },
        { "toolButtonExportBrowseWhite", &Self::onBtnExportBrowseWhite },
        { "toolButtonImportBrowseBlack", &Self::onBtnImportBrowseBlack },
        { "toolButtonExportBrowseBlack", &Self::onBtnExportBrowseBlack },
        { "toolButtonImportWhite", &Self::onBtnImportWhite },
        { "toolButtonExportWhite", &Self::onBtnExportWhite },
        { "toolButtonImportBlack", &Self::onBtnImportBlack },
        { "toolButtonExportBlack", &Self::onBtnExportBlack },
        { "toolButtonExportModelWhite", &Self::onBtnExportModelWhite },
        { "toolButtonExportModelBlack", &Self::onBtnExportModelBlack },
        { "toolButtonApply", &Self::onBtnApply },
    };
    // Has to run before the buttons get their common name below; afterwards none of these names
    // would be found.
    for (const auto &w : wiring) {
        auto *b = findChild<QToolButton *>(QLatin1String(w.name));
        connect(b, &QToolButton::clicked, this, w.slot);
    }
    connect(CGlobalLogic::Instance(), &CGlobalLogic::updateGetDeviceConfigByFunction_LPRBlackWhiteImportExportConfig,
        this, &Self::onUpdateBlackWhiteImportExportConfig);
    // Imports, exports and template copies each start from their own button, so no setting on the
    // page waits for Apply.
    m_apply->hide();
    // The skin styles common buttons by this name, given after the form named them.
    for (QToolButton *b : findChildren<QToolButton *>())
        b->setObjectName(QStringLiteral("CommonToolButton"));

    // The standard dialogs are set here, so the page works without a call to the setters. The
    // lambdas use this page as the dialog's parent.
    m_filePicker = [this](const QString &caption, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(this, caption, folder, filter);
    };
    m_folderPicker = [this](const QString &caption, const QString &folder) {
        return QFileDialog::getExistingDirectory(
            this, caption, folder, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    };
}

CLPRBlackWhiteListImportOrExportWidget::~CLPRBlackWhiteListImportOrExportWidget() = default;

// Also decides which answers are shown: after a change of device, the answer to an import still
// running on the former one is dropped without a notice.
void CLPRBlackWhiteListImportOrExportWidget::setDeviceChannel(long device, int channel)
{
    m_device = device;
    m_channel = channel;
}

// An empty function is accepted: browsing then behaves as if the user had cancelled.
void CLPRBlackWhiteListImportOrExportWidget::setFilePicker(FilePicker picker)
{
    m_filePicker = std::move(picker);
}

void CLPRBlackWhiteListImportOrExportWidget::setFolderPicker(FolderPicker picker)
{
    m_folderPicker = std::move(picker);
}

// Splits the sub-code back into its parts: the remainder by 6 is the operation, the quotient the
// list. A black list search, 1 x 6 + 3 = 9, gives 9 % 6 = 3, "Seek", and 9 / 6 = 1, "Black List".
QString CLPRBlackWhiteListImportOrExportWidget::answerText(int subCode, int result)
{
    QString operation;
    switch (subCode % TESRA_LPR_LIST_OPERATIONS) {
    case TESRA_LPR_LIST_ADD:
        operation = tr("Add");
        break;
    case TESRA_LPR_LIST_DELETE:
        operation = tr("Delete");
        break;
    case TESRA_LPR_LIST_UPDATE:
        operation = tr("Update");
        break;
    case TESRA_LPR_LIST_SEEK:
        operation = tr("Seek");
        break;
    case TESRA_LPR_LIST_IMPORT:
        // The space at the end belongs to the text tr() looks up, so this is a different
        // translation entry from the "Import" on the button. Dropping the space would lose its
        // translation.
        operation = tr("Import ");
        break;
    case TESRA_LPR_LIST_EXPORT:
        operation = tr("Export ");
        break;
    default: // a negative sub-code
        break;
    }
    QString list;
    switch (subCode / TESRA_LPR_LIST_OPERATIONS) {
    case TESRA_LPR_LIST_WHITE:
        list = tr("White List");
        break;
    case TESRA_LPR_LIST_BLACK:
        list = tr("Black List");
        break;
    default: // no such list: the notice names none
        break;
    }
    // Zero counts as a failure, like a negative result.
    return operation + list + (result > 0 ? tr("Success") : tr("Failed"));
}

// The list name becomes part of the dialog's filter, as in "White List(*.csv)", where the pattern
// in brackets selects the files. A cancelled dialog keeps the path chosen before.
void CLPRBlackWhiteListImportOrExportWidget::browseFile(QLineEdit *edit, const QString &listName)
{
    const QString file
        = m_filePicker ? m_filePicker(tr("Open File"), QString(), listName + QStringLiteral("(*.csv)")) : QString();
    if (!file.isEmpty())
        edit->setText(file);
}

void CLPRBlackWhiteListImportOrExportWidget::browseFolder(QLineEdit *edit)
{
    // Opens at the folder chosen last, unlike browseFile, which passes no start folder.
    const QString folder = m_folderPicker ? m_folderPicker(tr("Open Directory"), edit->text()) : QString();
    if (!folder.isEmpty())
        edit->setText(folder);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportBrowseWhite()
{
    browseFile(m_importWhite, tr("White List"));
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportBrowseWhite()
{
    browseFolder(m_exportWhite);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportBrowseBlack()
{
    browseFile(m_importBlack, tr("Black List"));
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportBrowseBlack()
{
    browseFolder(m_exportBlack);
}

void CLPRBlackWhiteListImportOrExportWidget::sendList(const QString &path, int subCode)
{
    // The limit counts UTF-8 bytes, not characters: a path of 200 characters at three bytes each
    // takes 600 bytes and is refused. The array also has to live until the call below returns, as
    // constData points into it.
    const QByteArray local = path.toUtf8();
    // The library copies the name into a field of 516 bytes: a longer path
    // would reach the device cut, naming another file.
    if (local.size() > kMaxPathBytes) {
        showFancyMessage(tr("The path is too long."));
        return;
    }
    // The path and the sub-code say everything, so no record buffer goes along and the page has
    // nothing to release when the answer comes.
    CGlobalLogic::Instance()->getDeviceConfigByFunction(
        m_device, m_channel, TESRA_FUNC_LIST_FILE, nullptr, subCode, 0, local.constData());
}

void CLPRBlackWhiteListImportOrExportWidget::importList(QLineEdit *edit, int list)
{
    const QString path = edit->text();
    if (path.isEmpty()) {
        showFancyMessage(tr("Please select a file."));
        return;
    }
    sendList(path, list * TESRA_LPR_LIST_OPERATIONS + TESRA_LPR_LIST_IMPORT);
}

void CLPRBlackWhiteListImportOrExportWidget::exportList(QLineEdit *edit, int list, const QString &fileName)
{
    const QString folder = edit->text();
    if (folder.isEmpty()) {
        showFancyMessage(tr("Please select a path."));
        return;
    }
    // The user picks only the folder; the file name is fixed. The slash and the 13 characters of
    // the name count towards the path limit, which leaves 515 - 14 = 501 bytes for the folder.
    sendList(folder + QLatin1Char('/') + fileName, list * TESRA_LPR_LIST_OPERATIONS + TESRA_LPR_LIST_EXPORT);
}

// Works on the local disk alone, so it needs no device. It shares the folder field with the list
// export.
void CLPRBlackWhiteListImportOrExportWidget::exportModel(QLineEdit *edit, const QString &fileName)
{
    const QString folder = edit->text();
    if (folder.isEmpty()) {
        showFancyMessage(tr("Please select a path."));
        return;
    }
    const QString source = CAppFolder::FilePath(QStringLiteral("PlateModel/") + fileName);
    // An existing file is never replaced; a copy the disk does not take
    // whole fails and leaves nothing there.
    const QString target = folder + QLatin1Char('/') + fileName;
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well; otherwise such a link would pass as a free name. The copy runs only when both
    // checks pass.
    const bool copied
        = !QFileInfo::exists(target) && !QFileInfo(target).isSymLink() && CWholeFile::Copy(source, target);
    // A target that exists already and a copy that fails give the same notice.
    showFancyMessage(copied ? tr("Export model success.") : tr("Export model failed."));
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportWhite()
{
    importList(m_importWhite, TESRA_LPR_LIST_WHITE);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportWhite()
{
    exportList(m_exportWhite, TESRA_LPR_LIST_WHITE, kWhiteFile);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnImportBlack()
{
    importList(m_importBlack, TESRA_LPR_LIST_BLACK);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportBlack()
{
    exportList(m_exportBlack, TESRA_LPR_LIST_BLACK, kBlackFile);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportModelWhite()
{
    exportModel(m_exportWhite, kWhiteFile);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnExportModelBlack()
{
    exportModel(m_exportBlack, kBlackFile);
}

void CLPRBlackWhiteListImportOrExportWidget::onBtnApply() { }

void CLPRBlackWhiteListImportOrExportWidget::onUpdateBlackWhiteImportExportConfig(
    long device, int subCode, int, int result)
{
    // The page keeps no list of its requests, so for its device it reports any list operation the
    // signal brings, a search included.
    if (device != m_device)
        return;
    showFancyMessage(answerText(subCode, result));
}
