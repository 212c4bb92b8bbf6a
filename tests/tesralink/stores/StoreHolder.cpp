// Plays another program that holds store files in a write transaction (a
// shell or a backup tool): it opens each file named on its command line,
// takes its exclusive lock and changes it without committing, prints "held"
// and waits until it is killed, which lets the files go.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

#include <unistd.h>

// store-holder <file>...
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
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
    for (;;)
        ::pause();
}
