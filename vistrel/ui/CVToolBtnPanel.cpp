/*
 * Builds a horizontal tool panel of window-split buttons, optional view and tour controls, and a
 * volume box, and turns their clicks into signals. A split button's group id is its window count,
 * so a click carries the count through the setting check to changeWindowMode. Volume lives in a
 * raw byte block: setVolumeConfig fills it, slider moves update it, and releasing the slider emits
 * saveValumeData. The tour list is filled by updateTourTask, not by the constructor, and is locked
 * while a tour runs.
 */
#include "ui/CVToolBtnPanel.h"

#include "core/CGlobalLogic.h"
#include "core/CMainIni.h"
#include "core/RecordText.h"
#include "ui/CSkinManager.h"
#include "ui/FancyMessageBox.h"
#include "ui/ScaledPixels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cstring>

namespace {

// An empty frame of fixed size, used as a gap in the layouts; the parent owns it.
QFrame *spacerFrame(QWidget *parent, int width, int height)
{
    auto *frame = new QFrame(parent);
    frame->setFixedSize(width, height);
    return frame;
}

} // namespace

// The split box and the volume box are built in either case, the function box only when splitOnly
// is 0. A null splits array gives a panel without split buttons.
CVToolBtnPanel::CVToolBtnPanel(const int *splits, int count, QWidget *parent, int splitOnly)
    : QWidget(parent)
{
    const QString images = skinPath();
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(0, 5, 0, 5);

    auto *splitBox = new QGroupBox(this);
    splitBox->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
    splitBox->setMinimumWidth(scaledPixels(360));
    splitBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    auto *splitLayout = new QHBoxLayout(splitBox);
    splitLayout->setSpacing(10);
    splitLayout->setContentsMargins(0, 4, 0, 4);
    m_splitGroup = new QButtonGroup(this);
    splitLayout->addWidget(spacerFrame(splitBox, 30, 10));
    const QSize buttonSize(scaledPixels(30), scaledPixels(26));
    for (int i = 0; splits && i < count; ++i) {
        const int n = splits[i];
        auto *button = new QToolButton(splitBox);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedSize(buttonSize);
        button->setMinimumSize(buttonSize);
        button->setObjectName(QStringLiteral("VToolBtn"));
        button->setIcon(QIcon(images + QStringLiteral("/buttons/split%1.png").arg(n)));
        button->setIconSize(buttonSize);
        button->setToolTip(QStringLiteral("%1 %2").arg(n).arg(tr("Split")));
        splitLayout->addWidget(button);
        // The id is the split number itself, not the loop index: with splits {1, 4, 9} the second
        // button has id 4, shows split4.png and sends 4 when clicked.
        m_splitGroup->addButton(button, n);
    }

    // Created even for a splitOnly panel, where it just stays hidden, because currentTourGroup,
    // updateTourTask and onUpdateTourStatus use it without a null check.
    m_tourGroup = new QComboBox(this);
    m_tourGroup->setFixedSize(scaledPixels(80), scaledPixels(25));
    m_tourGroup->setObjectName(QStringLiteral("VToolBtnPanelComb"));
    m_tourGroup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (splitOnly)
        m_tourGroup->hide();

    main->addWidget(splitBox);
    main->addStretch(1);

    if (!splitOnly) {
        auto *gap = spacerFrame(this, scaledPixels(30), scaledPixels(10));
        gap->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        main->addWidget(gap);
        auto *functionBox = new QGroupBox(this);
        functionBox->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
        functionBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        auto *functionLayout = new QHBoxLayout(functionBox);
        functionLayout->setContentsMargins(scaledPixels(20), scaledPixels(4), scaledPixels(20), scaledPixels(4));
        functionLayout->setSpacing(10);
        m_functionGroup = new QButtonGroup(this);
        // QT_TR_NOOP only marks the texts for translation; tr() looks them up in the loop. Both
        // arrays are indexed by button id, so their order must match.
        const char *const tips[] = { QT_TR_NOOP("Maximize Window"), QT_TR_NOOP("Save View"), QT_TR_NOOP("Tour") };
        const char *const icons[] = { "MaximazeWindow", "SaveView", "StartTour" };
        for (int id = 0; id < 3; ++id) {
            // Button 0 sits in the split box beside the split buttons, while 1 and 2 go into the
            // function box. All three share one group, so triggerFunction gets their ids 0, 1 and
            // 2 whatever box they are in.
            auto *button = new QToolButton(id == 0 ? static_cast<QWidget *>(splitBox) : functionBox);
            button->setToolTip(tr(tips[id]));
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            button->setFixedSize(buttonSize);
            button->setObjectName(QStringLiteral("VToolBtn"));
            button->setIcon(QIcon(QStringLiteral("%1/buttons/%2.png").arg(images, QLatin1String(icons[id]))));
            button->setIconSize(buttonSize);
            m_functionGroup->addButton(button, id);
            if (id == 0)
                splitLayout->addWidget(button);
            else
                functionLayout->addWidget(button);
        }
        // Id 2 is the tour button; it is kept because its icon changes when a tour starts or
        // stops.
        m_tourButton = qobject_cast<QToolButton *>(m_functionGroup->button(2));
        m_tourIconPath = QStringLiteral("%1/buttons/StartTour.png").arg(images);
        connect(this, &CVToolBtnPanel::updateTourStatus, this, &CVToolBtnPanel::onUpdateTourStatus);
        m_tourGroup->setParent(functionBox);
        functionLayout->addWidget(m_tourGroup);
        main->addWidget(functionBox);
        connect(m_functionGroup, &QButtonGroup::idClicked, this, &CVToolBtnPanel::triggerFunction);
    }

    // Added after the function buttons so that the gap ends up to the right of the maximise
    // button, which was appended to this same layout.
    splitLayout->addWidget(spacerFrame(splitBox, scaledPixels(30), scaledPixels(10)));

    m_volumeGroup = new QGroupBox(this);
    m_volumeGroup->setObjectName(QStringLiteral("VToolBtnPanelGroup"));
    m_volumeGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *volumeLayout = new QHBoxLayout(m_volumeGroup);
    volumeLayout->setContentsMargins(scaledPixels(10), scaledPixels(4), scaledPixels(10), scaledPixels(4));
    volumeLayout->setSpacing(5);
    auto *speaker = new QToolButton(m_volumeGroup);
    speaker->setStyleSheet(QStringLiteral("QToolButton{background:rgba(0,0,0,0);}"));
    speaker->setIcon(QIcon(images + QStringLiteral("/icons/sound.png")));
    speaker->setIconSize(QSize(scaledPixels(20), scaledPixels(20)));
    m_volumeSlider = new QSlider(Qt::Horizontal, m_volumeGroup);
    m_volumeSlider->setFixedSize(scaledPixels(70), scaledPixels(22));
    m_volumeSlider->setRange(0, 100);
    // valueChanged fires for each step of a drag and updates the label and the byte block;
    // sliderReleased fires once at its end, so a drag causes one save instead of dozens.
    connect(m_volumeSlider, &QSlider::valueChanged, this, &CVToolBtnPanel::onVolumeValueChange);
    connect(m_volumeSlider, &QSlider::sliderReleased, this, &CVToolBtnPanel::onVolumeValueSave);
    m_volumeLabel = new QLabel(m_volumeGroup);
    m_volumeLabel->setFixedWidth(scaledPixels(30));
    m_volumeLabel->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,255,255);}"));
    volumeLayout->addWidget(speaker);
    volumeLayout->addWidget(m_volumeSlider);
    volumeLayout->addWidget(m_volumeLabel);
    main->addWidget(m_volumeGroup);
    // Stays hidden until setVolumeConfig gets a block whose first word is not 0.
    m_volumeGroup->hide();

    auto *tail = new QFrame(this);
    tail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    main->addWidget(tail);

    // Through the setting check: a program set to a fixed layout keeps it.
    connect(m_splitGroup, &QButtonGroup::idClicked, this, &CVToolBtnPanel::onGroupBtnClicked);
}

CVToolBtnPanel::~CVToolBtnPanel() = default;

// Returns the data of the selected entry: -1 for "ALL", otherwise the group's ID. A list that has
// not been filled yet gives 0.
int CVToolBtnPanel::currentTourGroup() const
{
    if (m_tourGroup->count() == 0)
        return 0;
    return m_tourGroup->currentData().toInt();
}

// Copies four bytes in the machine's byte order; memcpy avoids an unaligned or wrongly typed read.
// The offset is not checked, so offset + 4 must lie within the block.
int CVToolBtnPanel::readWord(int offset) const
{
    qint32 word = 0;
    std::memcpy(&word, m_volumeConfig.data() + offset, sizeof word);
    return word;
}

// Stores the same value in the words at 36 and 40; setVolumeConfig reads back the one at 36.
void CVToolBtnPanel::writeVolume(int value)
{
    const qint32 word = value;
    std::memcpy(m_volumeConfig.data() + 36, &word, sizeof word);
    std::memcpy(m_volumeConfig.data() + 40, &word, sizeof word);
}

// The source must hold at least m_volumeConfig.size() bytes. Null clears the block, which makes
// its first word 0 and so hides the volume box. With a first word of 1 and 70 at offset 36, the
// box appears with slider and label at 70.
void CVToolBtnPanel::setVolumeConfig(const void *config)
{
    if (config)
        std::memcpy(m_volumeConfig.data(), config, m_volumeConfig.size());
    else
        m_volumeConfig.fill(0);
    if (readWord(0) == 0) {
        m_volumeGroup->hide();
        return;
    }
    m_volumeGroup->show();
    const int volume = readWord(36);
    m_volumeSlider->setValue(volume);
    // Set here as well because setValue emits nothing when the slider already has this value, and
    // the label would then keep its old text.
    m_volumeLabel->setText(QStringLiteral("%1").arg(volume));
}

void CVToolBtnPanel::onVolumeValueChange(int value)
{
    m_volumeLabel->setText(QStringLiteral("%1").arg(value));
    writeVolume(value);
}

void CVToolBtnPanel::onVolumeValueSave()
{
    Q_EMIT saveValumeData();
}

void CVToolBtnPanel::onGroupBtnClicked(int count)
{
    // Asked on each click, before anything is emitted, so a refused click leaves the window mode
    // alone.
    if (CMainIni::getForbidChange()) {
        showFancyMessage(tr("Cannot change window mode"));
        return;
    }
    Q_EMIT changeWindowMode(count);
}

// The tour button exists only in a panel with the function box, hence the check. The group list is
// disabled during a tour so that the selection cannot change under it.
void CVToolBtnPanel::onUpdateTourStatus(bool touring)
{
    if (m_tourButton) {
        m_tourIconPath = QStringLiteral("%1/buttons/%2.png").arg(skinPath(), touring ? "StopTour" : "StartTour");
        m_tourButton->setIcon(QIcon(m_tourIconPath));
    }
    m_tourGroup->setEnabled(!touring);
}

void CVToolBtnPanel::onUpdateRecordStatus(bool recording)
{
    if (!m_recordAllButton)
        return;
    m_recordAllButton->setIcon(
        QIcon(QStringLiteral("%1/buttons/%2.png").arg(skinPath(), recording ? "StopRecordAll" : "StartRecordAll")));
}

// Rebuilds the list from the stored tour groups and restores the selection by position, not by ID.
// "ALL" comes first, so the list is never empty afterwards. If position 3 was selected and only
// two groups remain, the count is 3 and the selection falls back to 0.
void CVToolBtnPanel::updateTourTask()
{
    // Read before clear(), which resets the current index to -1.
    int index = m_tourGroup->currentIndex();
    if (index < 0)
        index = 0;
    m_tourGroup->clear();
    m_tourGroup->addItem(tr("ALL"), -1);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    if (facade->getTourGroupCount() > 0) {
        Tesra_TourGroupInfo group;
        std::memset(&group, 0, sizeof group);
        // One record is reused for the whole walk, so name and ID are taken from it before the
        // next call overwrites them.
        for (bool ok = facade->getFirstTourGroup(&group); ok; ok = facade->getNextTourGroup(&group))
            m_tourGroup->addItem(RecordText::text(group.Name, sizeof group.Name), static_cast<int>(group.ID));
    }
    m_tourGroup->setCurrentIndex(index < m_tourGroup->count() ? index : 0);
}
