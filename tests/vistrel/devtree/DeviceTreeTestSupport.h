// The device tree on the shared models, with the recording stand-in of the
// client library behind the facade: a world of two groups and a few devices,
// Qt Test input on the view's viewport, the context menu read (or used) as
// it opens, and the tree's signals recorded as text.
#pragma once

#include "core/CSignalRecorder.h"
#include "devices/ModelTestSupport.h"
#include "ui/CMessageBox.h"
#include "ui/FancyMessageBox.h"
#include "ui/WhenShown.h"
#include "ui/devicetree/CDeviceTree.h"
#include "ui/devicetree/CDeviceTreeView.h"
#include "ui/devicetree/CDeviceTreeWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

// The emissions of a tree or pane as "name(args)", without the toolkit's own
// widget signals.
inline QStringList Emitted(CSignalRecorder &recorder)
{
    static const QStringList widgetSignals { "windowTitleChanged", "windowIconChanged", "windowIconTextChanged",
        "customContextMenuRequested", "objectNameChanged", "pressed", "clicked", "doubleClicked", "activated",
        "entered", "viewportEntered", "iconSizeChanged", "expanded", "collapsed" };
    QStringList texts;
    for (const RecordedSignal &s : recorder.take()) {
        if (!widgetSignals.contains(s.name))
            texts << s.text();
    }
    return texts;
}

// One entry of a menu as "text:code", with "+" for a checked entry and "-" for
// an unchecked checkable one.
inline QString EntryText(const QAction *action)
{
    QString text = action->text() + QLatin1Char(':') + action->data().toString();
    if (action->isCheckable())
        text += action->isChecked() ? QLatin1Char('+') : QLatin1Char('-');
    return text;
}

// A double click as the platform delivers it: press, release, double click,
// release. (QTest::mouseDClick leaves its own button state pressed in Qt 6.4,
// so a later right click would carry the left button too.)
inline void DoubleClickAt(QWidget *widget, const QPoint &p)
{
    const QPoint global = widget->mapToGlobal(p);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, p, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

class DeviceTreeTest : public ModelTest
{
protected:
    // Devices of the world.
    static constexpr int kDvr = 11; // 8 analog + 4 digital, maker's
    static constexpr int kIpc = 12; // single channel, maker's
    static constexpr int kOther = 13; // another vendor's NVR of 2 channels
    static constexpr int kNvr = 14; // maker's NVR of 2 channels

    void SetUp() override
    {
        ModelTest::SetUp();
        FancyMessageBox::instance()->setText(QString());
    }

    void TearDown() override
    {
        CDeviceTree::setUrlOpener(nullptr);
        panes.clear();
        ModelTest::TearDown();
    }

    // Groups 0 and 1; the DVR and the IPC in group 1, the others in group 0.
    void loadWorld()
    {
        load(group(0, "Default Group"));
        load(group(1, "Yard"));
        load(device(kDvr, "Gate", 1, 0, 8, 4));
        load(device(kIpc, "Door", 1, 2, 0, 0));
        load(device(kOther, "Shed", 0, 1, 2, 0, 2));
        load(device(kNvr, "Hall", 0, 1, 2, 0));
    }

    // Connects the device as the library's events do (channel rows in type 0).
    void connectDevice(int id)
    {
        Tesra_DeviceInfo d;
        ASSERT_TRUE(CExportRecorder::FindDevice(id, &d));
        setLoggedIn(d);
        Q_EMIT facade->deviceConnected(id);
        QCoreApplication::processEvents();
    }

    // Changes the stand-in's record of a device.
    template <typename F> static void editRecord(int id, F change)
    {
        Tesra_DeviceInfo d;
        ASSERT_TRUE(CExportRecorder::FindDevice(id, &d));
        change(d);
        CExportRecorder::AddDevice(d);
    }

    CDeviceTreeWidget *makePane(int usage)
    {
        auto pane = std::make_unique<CDeviceTreeWidget>(nullptr, usage);
        pane->resize(260, 520);
        pane->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        panes.push_back(std::move(pane));
        return panes.back().get();
    }

    static CDeviceTree *treeOf(CDeviceTreeWidget *pane) { return pane->deviceTree(); }

    static QModelIndex indexOf(QStandardItem *item) { return item ? item->index() : QModelIndex(); }

    // The view point of an item (its rectangle's centre, or `x` px from its left).
    static QPoint at(CDeviceTreeView *view, const QModelIndex &index, int x = -1)
    {
        const QRect rect = view->visualRect(index);
        return x < 0 ? rect.center() : QPoint(rect.left() + x, rect.center().y());
    }

    static void click(CDeviceTreeView *view, const QModelIndex &index, Qt::MouseButton button = Qt::LeftButton)
    {
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, at(view, index));
    }

    static void doubleClick(CDeviceTreeView *view, const QModelIndex &index)
    {
        view->scrollTo(index);
        DoubleClickAt(view->viewport(), at(view, index));
    }

    // Right-clicks the item and returns the entries of the menu that opens
    // (empty when none does); the menu is closed unless `code` names an
    // entry to click.
    static QStringList menuOf(CDeviceTreeView *view, const QModelIndex &index, int code = -1)
    {
        QStringList entries;
        QTimer *timer = WhenShown<QMenu>([&entries, code](QMenu *menu) {
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                entries << EntryText(action);
                if (code >= 0 && action->data().toInt() == code)
                    chosen = action;
            }
            if (chosen)
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
            else
                menu->close();
        });
        QPointer<QTimer> waiting(timer);
        click(view, index, Qt::RightButton);
        if (waiting && waiting->isActive())
            delete waiting.data(); // no menu opened
        return entries;
    }

    // Answers the next question box: button index, or -1 for Escape.
    static void answerBox(int index, QString *text = nullptr)
    {
        WhenShown<CMessageBox>([index, text](CMessageBox *box) {
            if (text)
                *text = box->text();
            if (index >= 0) {
                box->buttons().at(index)->click();
                return;
            }
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        });
    }

    static QString takeToast()
    {
        const QString text = FancyMessageBox::instance()->text();
        FancyMessageBox::instance()->setText(QString());
        return text;
    }

    std::vector<std::unique_ptr<CDeviceTreeWidget>> panes;
};
