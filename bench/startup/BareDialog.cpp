// The floor of the start-up benchmark: a Qt program that shows one dialog
// and quits as soon as it shows, as Vistrel --quit-at-login does.
#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
    return 0;
}
