// Plays another program that holds store files in a write transaction (a
// shell or a backup tool): it opens each file named on its command line,
// takes its exclusive lock and changes it without committing, prints "held"
// and waits until it is killed, which lets the files go; with "--for-ms N"
// first it lets them go on its own after N milliseconds, as a backup that
// ends does.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

// store-holder [--for-ms N] <file>...
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int first = 1;
    long holdMs = -1;
    if (argc > 2 && std::strcmp(argv[1], "--for-ms") == 0) {
        holdMs = std::atol(argv[2]);
        first = 3;
    }
    for (int i = first; i < argc; ++i) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::number(i));
        db.setDatabaseName(QString::fromLocal8Bit(argv[i]));
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))
            || !q.exec(QStringLiteral("CREATE TABLE HeldByAnother (ID INTEGER)"))) {
            std::fprintf(stderr, "%s: %s\n", argv[i], q.lastError().text().toLocal8Bit().constData());
            return 1;
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (holdMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        return 0;
    }
    for (;;)
        ::pause();
}
