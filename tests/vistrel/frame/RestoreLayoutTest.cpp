// Restoring the live-view layout of preview.xml and of the sensor-alarm
// layout file, and the automatic tour, against a main window and live pages
// that record what they are asked.
#include "FrameTestSupport.h"

#include "core/AutoTour.h"

#include <QDir>
#include <QFile>

namespace {

// Stands in for the main window: it keeps the order of the requested ids and creates the page at
// once, so that the caller finds it when the slot returns.
class CRecordingWindow : public QWidget
{
    Q_OBJECT
public:
    QList<int> selected;
public Q_SLOTS:
    // As the main window does: open the page through the factory.
    void onSelectedFuction(int id)
    {
        selected.append(id);
        CFuncWidgetManager::Instance()->getPage(id);
    }
};

// Stands in for a live page. The grid calls are recorded in modes, while mode holds the current
// grid that a save reads back.
class CRecordingLivePage : public QWidget
{
    Q_OBJECT
public:
    QList<int> modes;
    QList<int> triggers;
    int mode = 0;
    // Q_INVOKABLE, like the slot below, lets callers reach the method by name through the
    // meta-object, without knowing this class.
    Q_INVOKABLE int getWindowMode() { return mode; }
    Q_INVOKABLE void setWindowMode(int count)
    {
        modes.append(count);
        mode = count;
    }
public Q_SLOTS:
    void onTriggerFunction(int function) { triggers.append(function); }
};

class RestoreLayout : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        window = new CRecordingWindow;
        folder = appFile(QStringLiteral("data/users/admin"));
        QDir().mkpath(folder);
        // Functions 2 to 5 stand for live pages 0 to 3. Registering only stores the creator; an
        // entry appears in pages when the factory first builds that page.
        for (int id = 2; id <= 5; ++id) {
            CFuncWidgetManager::Instance()->registerPage(id, [this](int id) {
                auto *page = new CRecordingLivePage;
                pages[id] = page;
                return page;
            });
        }
    }

    void write(const QString &name, const QByteArray &text)
    {
        QFile file(folder + QLatin1Char('/') + name);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile closes at the end of the scope, which flushes the text before a test loads it.
        file.write(text);
    }

    QString folder;
    // A top-level widget: the fixture deletes it with the others.
    QPointer<CRecordingWindow> window;
    QMap<int, CRecordingLivePage *> pages;
};

} // namespace

TEST_F(RestoreLayout, PagesGridsAndWindowsWithBadEntriesSkipped)
{
    // Window numbers run through all pages, 64 to a page: page 0 has 0 to 63 and page 1 starts at
    // 64. So 70 is wrong under page 0, while 450 does lie in page 7 (448 to 511) and is dropped
    // because of the page itself. The id "  12abc" reads as 12.
    write(QStringLiteral("preview.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<preview>\n"
        "  <page PageNo=\"0\" WndCount=\"4\" Detach=\"0\" Actived=\"1\">\n"
        "    <Monitor WndNo=\"1\" DeviceID=\"  12abc\" Channel=\"2\" Stream=\"1\" Record=\"0\" Audio=\"1\"/>\n"
        "    <Monitor WndNo=\"70\" DeviceID=\"12\" Channel=\"0\" Stream=\"0\" Record=\"0\" Audio=\"0\"/>\n"
        "    <Monitor WndNo=\"2\" DeviceID=\"12\" Stream=\"0\"/>\n"
        "    <Other WndNo=\"3\" DeviceID=\"13\" Channel=\"0\" Stream=\"0\"/>\n"
        "  </page>\n"
        "  <page PageNo=\"7\" WndCount=\"4\"><Monitor WndNo=\"450\" DeviceID=\"1\" Channel=\"0\" "
        "Stream=\"0\"/></page>\n"
        "  <page PageNo=\"1\" WndCount=\"100\">\n"
        "    <Monitor WndNo=\"64\" DeviceID=\"14\" Channel=\"0\" Stream=\"0\"/>\n"
        "  </page>\n"
        "</preview>\n");
    CGlobalData *data = CGlobalData::Instance();
    data->setResumePreview(true);
    // Counts the windows accepted, not the pages: 1, 3 and 64.
    EXPECT_EQ(data->loadPreview(folder, window.data()), 3);

    // Page number plus 2 gives the function, so pages 0 and 1 open 2 and 3; page 7 opens nothing.
    EXPECT_EQ(window->selected, QList<int>({ 2, 3 }));
    ASSERT_TRUE(pages.contains(2));
    EXPECT_EQ(pages[2]->modes, QList<int>({ 4 }));
    // A grid the live page cannot have is left to the page's own.
    ASSERT_TRUE(pages.contains(3));
    EXPECT_TRUE(pages[3]->modes.isEmpty());

    int wnd = -1;
    int stream = -1;
    EXPECT_TRUE(data->takeResumeWindow(12, 2, &wnd, &stream));
    EXPECT_EQ(wnd, 1);
    EXPECT_EQ(stream, 1);
    // Any element after the first Monitor counts as a window.
    EXPECT_TRUE(data->takeResumeWindow(13, 0, &wnd, &stream));
    EXPECT_EQ(wnd, 3);
    EXPECT_TRUE(data->takeResumeWindow(14, 0, &wnd, &stream));
    EXPECT_EQ(wnd, 64);
    // Outside the page's 64 windows, without a channel, or on page 7: skipped.
    EXPECT_FALSE(data->takeResumeWindow(12, 0, &wnd, &stream));
    EXPECT_FALSE(data->takeResumeWindow(1, 0, &wnd, &stream));
    // This entry was valid and was found above; taking a window removes it, so a second take
    // fails.
    EXPECT_FALSE(data->takeResumeWindow(12, 2, &wnd, &stream));
}

TEST_F(RestoreLayout, MissingOrBrokenFileRestoresNothing)
{
    CGlobalData *data = CGlobalData::Instance();
    EXPECT_EQ(data->loadPreview(folder, window.data()), 0);
    // Cut off inside a start tag, so the XML does not parse; the next text parses but has the
    // wrong root element.
    write(QStringLiteral("preview.xml"), "<preview><page PageNo=\"0\"");
    EXPECT_EQ(data->loadPreview(folder, window.data()), 0);
    write(QStringLiteral("preview.xml"), "<other><page PageNo=\"0\" WndCount=\"4\"/></other>");
    EXPECT_EQ(data->loadPreview(folder, window.data()), 0);
    EXPECT_TRUE(window->selected.isEmpty());
}

TEST_F(RestoreLayout, SavedLayoutReadsBack)
{
    CGlobalData *data = CGlobalData::Instance();
    data->addPlayWindow(5, 3, 2, 1, false, false);
    // Window 130 belongs to page 2 (128 to 191), which is not open here, so the load below counts
    // only window 2 of page 0.
    data->addPlayWindow(6, 0, 130, 0, false, false);
    data->setPageOpen(0, true);
    data->setPageWndCount(0, 9);
    ASSERT_TRUE(data->savePreview(folder));
    EXPECT_EQ(data->loadPreview(folder, window.data()), 1);
    EXPECT_EQ(window->selected, QList<int>({ 2 }));
    EXPECT_EQ(pages[2]->modes, QList<int>({ 9 }));
}

TEST_F(RestoreLayout, SensorAlarmLayout)
{
    CGlobalData *data = CGlobalData::Instance();
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // Live page 1 closed: an empty root, and restoring it changes nothing.
    ASSERT_TRUE(data->savePreviewBeforeSensorAlarm(folder));
    QFile file(folder + QStringLiteral("/previewBeforeSensorAlarm.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("<page"));
    file.close();
    QList<int> selected;
    // This restore asks for pages through the facade's signal, not through a window's slot, so the
    // test listens there.
    QObject::connect(facade, &CGlobalLogic::selectedFunction, [&selected](int id) { selected.append(id); });
    data->restorePreviewBeforeSensorAlarm(folder);
    EXPECT_TRUE(selected.isEmpty());

    // The page must exist before pages[2] is used: operator[] on a missing key would insert a null
    // pointer.
    factory->getPage(2);
    factory->setPageOpen(0, true);
    // Written directly, so modes stays empty. The save reads 9, the live value then changes to 1,
    // and the single 9 recorded later can only come from the restore.
    pages[2]->mode = 9;
    ASSERT_TRUE(data->savePreviewBeforeSensorAlarm(folder));
    pages[2]->mode = 1;
    data->restorePreviewBeforeSensorAlarm(folder);
    EXPECT_EQ(selected, QList<int>({ 2 }));
    EXPECT_EQ(pages[2]->modes, QList<int>({ 9 }));
}

TEST_F(RestoreLayout, AutoTourOpensLivePageOneAndPressesItsTourButton)
{
    EXPECT_TRUE(startAutoTour(window.data()));
    EXPECT_EQ(window->selected, QList<int>({ 2 }));
    ASSERT_TRUE(pages.contains(2));
    // Not the page id again: this 2 is the function sent to the page's own slot once the page is
    // open.
    EXPECT_EQ(pages[2]->triggers, QList<int>({ 2 }));
}

#include "RestoreLayoutTest.moc"
