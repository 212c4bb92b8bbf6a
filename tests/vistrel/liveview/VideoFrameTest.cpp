/*
 * Feeds drags, picture files and byte buffers to a video frame and checks what it accepts,
 * signals, deletes and keeps. Drag tests build mime data, send an enter and then a drop, and read
 * the accepted flag, the drop action and the signals raised. Picture tests work on small files in
 * a temporary directory and follow who owns them: the frame removes a file only after
 * adoptPictureFile() named it. The second constructor argument matters throughout, as 0 gives the
 * main frame and 1 a frame that paints its own picture.
 */
#include "../kit/KitTestSupport.h"
#include "ui/video/CVideoFrame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// QWidget keeps dropEvent() protected. This subclass opens it so that a test can call the handler
// directly, past the application's own rule on who receives a drop.
class OpenFrame : public CVideoFrame
{
public:
    using CVideoFrame::CVideoFrame;
    void Drop(QDropEvent *event) { dropEvent(event); }
};

class VideoFrameTest : public ::testing::Test
{
protected:
    // A drop of one mime data on the frame; true when the frame accepted it.
    // Qt delivers a drop only to a widget that accepted the drag's enter.
    bool Drop(QMimeData *data, Qt::DropAction *action = nullptr)
    {
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // The event starts out ignored, so a true result can only mean that the frame's handler
        // accepted it.
        drop.ignore();
        QApplication::sendEvent(&frame, &drop);
        if (action)
            *action = drop.dropAction();
        return drop.isAccepted();
    }
    bool DragEnter(QMimeData *data)
    {
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(&frame, &enter);
        return enter.isAccepted();
    }
    // The text is the device number, an underscore and the channel, as in "12_3". The caller keeps
    // the returned data alive through both the enter and the drop, because the events hold only a
    // pointer to it.
    static std::unique_ptr<QMimeData> ChannelDrag(const QByteArray &text)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData("realplayChannel_id", text);
        return data;
    }
    // With ours set to false the data has the right format and text but lacks the mark that
    // markInternalDrag() adds.
    static std::unique_ptr<QMimeData> ExchangeDrag(const QByteArray &text, bool ours = true)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData("exchangeChannel_id", text);
        if (ours)
            CVideoFrame::markInternalDrag(data.get());
        return data;
    }

    // Members are built in this order and destroyed in reverse, so the frame lives entirely within
    // the life of the home.
    CSkinTestHome home { false };
    CVideoFrame frame { nullptr, 0 };
};

TEST_F(VideoFrameTest, ChannelDropsOpenOnlyAPositiveDeviceAndAChannel)
{
    // The device must be above 0 and the channel 0 or more, so "12_0" opens while "0_3" and
    // "12_-1" do not. A text with no underscore or with a part that is no number opens nothing.
    // The last two columns are read only where opens is true.
    const struct
    {
        const char *text;
        bool opens;
        long device;
        int channel;
    } cases[] = {
        { "12_0", true, 12, 0 },
        { "7_15", true, 7, 15 },
        { "0_3", false, 0, 0 },
        { "-5_1", false, 0, 0 },
        { "12_-1", false, 0, 0 },
        { "x_y", false, 0, 0 },
        { "12_x", false, 0, 0 },
        { "12", false, 0, 0 },
        { "", false, 0, 0 },
    };
    for (const auto &c : cases) {
        // A new spy for each case starts its count at zero, so one case cannot hide or add to
        // another's signal.
        QSignalSpy open(&frame, &CVideoFrame::sig_openVideoByDrag);
        auto data = ChannelDrag(c.text);
        // The enter is judged by the mime format alone; a bad text is accepted here too and only
        // fails to open anything at the drop.
        EXPECT_TRUE(DragEnter(data.get())) << c.text;
        Qt::DropAction action = Qt::MoveAction;
        EXPECT_TRUE(Drop(data.get(), &action)) << c.text << ": accepted, so the source keeps its state";
        // Neither action offered by the event is IgnoreAction, so this value shows that the
        // handler set it.
        EXPECT_EQ(action, Qt::IgnoreAction) << c.text;
        ASSERT_EQ(open.count(), c.opens ? 1 : 0) << c.text;
        if (c.opens) {
            EXPECT_EQ(open.at(0).at(0).value<long>(), c.device);
            EXPECT_EQ(open.at(0).at(1).toInt(), c.channel);
        }
    }
}

TEST_F(VideoFrameTest, WindowExchangeTakesTheDraggedWindowNumber)
{
    const struct
    {
        // Window 0 is a valid number, so "abc" and the empty text must not be taken for 0 when
        // they fail to convert.
        const char *text;
        int window; // -1: nothing raised
    } cases[] = { { "70", 70 }, { "0", 0 }, { "-1", -1 }, { "abc", -1 }, { "", -1 } };
    for (const auto &c : cases) {
        QSignalSpy exchange(&frame, &CVideoFrame::sig_changeWndByDrag);
        auto data = ExchangeDrag(c.text);
        EXPECT_TRUE(DragEnter(data.get()));
        Qt::DropAction action = Qt::MoveAction;
        EXPECT_TRUE(Drop(data.get(), &action)) << c.text;
        EXPECT_EQ(action, Qt::IgnoreAction);
        ASSERT_EQ(exchange.count(), c.window >= 0 ? 1 : 0) << c.text;
        if (c.window >= 0) {
            EXPECT_EQ(exchange.at(0).at(0).toInt(), c.window);
        }
    }
}

TEST_F(VideoFrameTest, AWindowDragFromAnotherProgramIsRefused)
{
    QSignalSpy exchange(&frame, &CVideoFrame::sig_changeWndByDrag);
    // The same "70" raises the signal in the test above when marked, so the missing mark is the
    // only reason for refusal.
    auto foreign = ExchangeDrag("70", false);
    EXPECT_FALSE(DragEnter(foreign.get()));
    EXPECT_FALSE(Drop(foreign.get()));
    EXPECT_EQ(exchange.count(), 0);

    // A forged mark does not pass either.
    foreign->setData("application/x-vistrel-drag", "0123456789abcdef");
    EXPECT_FALSE(DragEnter(foreign.get()));
    EXPECT_FALSE(Drop(foreign.get()));

    // Nor does a drop that reaches the frame without an accepted enter.
    OpenFrame open(nullptr, 0);
    // Calling the handler directly shows that it checks the mark itself and does not lean on the
    // refused enter. The data still carries the made-up mark.
    QSignalSpy openExchange(&open, &CVideoFrame::sig_changeWndByDrag);
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, foreign.get(), Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    open.Drop(&drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(openExchange.count(), 0);
    EXPECT_EQ(exchange.count(), 0);
}

TEST_F(VideoFrameTest, ADragWithBothFormatsIsAChannelDragAndOthersAreIgnored)
{
    QSignalSpy open(&frame, &CVideoFrame::sig_openVideoByDrag);
    QSignalSpy exchange(&frame, &CVideoFrame::sig_changeWndByDrag);
    auto both = ChannelDrag("12_3");
    // The exchange part is valid and marked, so it would count on its own; the channel format must
    // win, and only one of the two signals may come.
    both->setData("exchangeChannel_id", "5");
    CVideoFrame::markInternalDrag(both.get());
    EXPECT_TRUE(DragEnter(both.get()));
    EXPECT_TRUE(Drop(both.get()));
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(1).toInt(), 3);
    EXPECT_EQ(exchange.count(), 0);

    QMimeData text;
    // Plain text with the same content as a good channel drag is refused, since the format decides
    // and not the text.
    text.setText("12_3");
    EXPECT_FALSE(DragEnter(&text));
    EXPECT_FALSE(Drop(&text));
    EXPECT_EQ(open.count(), 1);
}

class VideoFramePictureTest : public VideoFrameTest
{
protected:
    // Two bytes are enough, because these tests follow paths and files rather than pixels. The
    // QFile closes when the function returns, so the content is on disk before a frame sees the
    // path.
    QString MakeFile(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("BM");
        return path;
    }
    // A member of the derived fixture goes before those of its base, so this directory is removed
    // while the fixture's frame still exists. A test of what a frame deletes at its end therefore
    // needs a frame in an inner block.
    QTemporaryDir dir;
};

TEST_F(VideoFramePictureTest, AnOwnedPictureGoesWhenAnotherReplacesIt)
{
    const QString first = MakeFile("first.bmp");
    const QString second = MakeFile("second.bmp");
    // Ownership goes by path: only the first file is handed over, so only that one may vanish when
    // the picture changes.
    frame.adoptPictureFile(first);
    EXPECT_TRUE(frame.replacePicture(first));
    EXPECT_TRUE(frame.isShowingPicture());
    EXPECT_TRUE(frame.replacePicture(second));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second)) << "not registered as the frame's own";
    EXPECT_EQ(frame.picturePath(), second);
}

TEST_F(VideoFramePictureTest, TheSamePathAgainKeepsTheFile)
{
    const QString picture = MakeFile("picture.bmp");
    frame.adoptPictureFile(picture);
    frame.replacePicture(picture);
    // Deleting the old picture on each change would remove the very file about to be shown, so
    // equal paths have to be noticed first.
    frame.replacePicture(picture);
    EXPECT_TRUE(QFile::exists(picture));
    // Another spelling of the same path is the same picture too.
    frame.replacePicture(dir.path() + "/./picture.bmp");
    EXPECT_TRUE(QFile::exists(picture));
}

TEST_F(VideoFramePictureTest, AFileTheFrameWasNotGivenSurvives)
{
    const QString foreign = MakeFile("foreign.bmp");
    frame.replacePicture(foreign);
    frame.replacePicture(QString());
    EXPECT_TRUE(QFile::exists(foreign));
    EXPECT_TRUE(frame.isShowingPicture()) << "an empty path leaves the switch as it was";
    {
        // The inner block destroys this frame before the last check, which covers deletion at its
        // end as well as on replacement.
        CVideoFrame small(nullptr, 1);
        small.setPicture(foreign, 0, "b", "a", true);
    }
    EXPECT_TRUE(QFile::exists(foreign)) << "setPicture never owns the file";
}

TEST_F(VideoFramePictureTest, ALinkIsUnlinkedAndItsTargetKept)
{
    const QString target = MakeFile("target.bmp");
    const QString link = dir.filePath("link.bmp");
    ASSERT_TRUE(QFile::link(target, link));
    frame.adoptPictureFile(link);
    frame.replacePicture(link);
    frame.replacePicture(MakeFile("next.bmp"));
    // Both checks are needed. exists() follows a link and is also false for one whose target is
    // gone, while isSymLink() looks at the link itself.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(link));
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(VideoFramePictureTest, TheFrameDeletesItsOwnPictureWhenItGoes)
{
    const QString owned = MakeFile("owned.bmp");
    const QString shown = MakeFile("shown.bmp");
    {
        // Each block ends its frame, and the only difference between the two is the
        // adoptPictureFile() call.
        CVideoFrame main(nullptr, 0);
        main.adoptPictureFile(owned);
        main.replacePicture(owned);
    }
    {
        CVideoFrame main(nullptr, 0);
        main.replacePicture(shown);
    }
    EXPECT_FALSE(QFile::exists(owned));
    EXPECT_TRUE(QFile::exists(shown));
}

TEST_F(VideoFramePictureTest, APaintingFrameDrawsItsPictureScaledInsideOnePixel)
{
    // One flat colour saved as PNG, which loses nothing, keeps exact pixel comparison valid after
    // scaling.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir.filePath("red.png");
    ASSERT_TRUE(red.save(path));
    CVideoFrame small(nullptr, 1);
    small.resize(40, 30);
    small.setPicture(path, 0, QString(), QString(), true);
    const QImage shot = small.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(Qt::red));
    // In a 40 by 30 frame the picture covers 38 by 28 from the corner, so (37, 27) is its last
    // pixel and (39, 29) lies outside.
    EXPECT_EQ(QColor(shot.pixel(37, 27)), QColor(Qt::red));
    EXPECT_NE(QColor(shot.pixel(39, 29)), QColor(Qt::red)) << "the picture is 2 pixels narrower and lower";

    // The main frame paints nothing of its own: the player does.
    frame.resize(40, 30);
    frame.replacePicture(path);
    EXPECT_NE(QColor(frame.grab().toImage().pixel(5, 5)), QColor(Qt::red));
}

TEST_F(VideoFrameTest, BufferCopiesFollowTheirOwnLength)
{
    // The status is signalled once for each buffer, even when it stays at 1, hence five signals
    // for five calls.
    QSignalSpy status(&frame, &CVideoFrame::setWndStatus);
    frame.slot_BufferChanged(QByteArray(100, 'a'), 10, 10);
    EXPECT_TRUE(frame.holdsBuffer());
    EXPECT_EQ(frame.bufferLength(), 100);
    // Same dimensions, a longer buffer: the copy grows instead of running past its end.
    frame.slot_BufferChanged(QByteArray(300, 'b'), 10, 10);
    EXPECT_EQ(frame.buffer(), QByteArray(300, 'b'));
    frame.slot_BufferChanged(QByteArray(20, 'c'), 10, 10);
    EXPECT_EQ(frame.buffer(), QByteArray(20, 'c'));

    frame.slot_BufferChanged(QByteArray(""), 0, 0);
    // From here the copy still has 20 bytes although no buffer is held, so the size of buffer()
    // does not tell whether there is one; holdsBuffer() does. The null QByteArray in the last call
    // clears the copy too.
    EXPECT_FALSE(frame.holdsBuffer());
    EXPECT_EQ(frame.bufferWidth(), 0);
    EXPECT_EQ(frame.buffer().size(), 20) << "an empty buffer keeps the copy's memory";
    frame.slot_BufferChanged(QByteArray(), 0, 0);
    EXPECT_TRUE(frame.buffer().isEmpty());

    ASSERT_EQ(status.count(), 5);
    const int expected[] = { 1, 1, 1, 0, 0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(status.at(i).at(0).toInt(), expected[i]);
}

// The client library finds the frame by its handle and connects to these names.
TEST_F(VideoFrameTest, TheVrSignalsCarryTheNamesTheLibraryConnectsTo)
{
    // The lookup needs the normalized signature, without spaces or parameter names, and gives -1
    // when nothing matches. A connection by name is resolved at run time, so a renamed signal
    // would still compile and then fail to connect.
    for (const char *signal : { "sig_setVRFishType(int,int,int)", "sig_setVRMountAndShapeType(int,int)",
             "sig_vrMouseEventType(int,int,int,int)" })
        EXPECT_GE(frame.metaObject()->indexOfSignal(signal), 0) << signal;
    EXPECT_TRUE(frame.acceptDrops());
}

} // namespace
