// The floor of the start-up benchmark: a Qt program that shows one dialog
// and quits as soon as it has painted, as Vistrel --quit-at-login does.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace {

class CQuitAtFirstPaint : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, static_cast<QDialog *>(watched), &QDialog::reject);
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    CQuitAtFirstPaint quit;
    dialog.installEventFilter(&quit);
    dialog.exec();
    return 0;
}
