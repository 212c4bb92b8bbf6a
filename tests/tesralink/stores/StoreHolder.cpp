// Plays another program that holds store files in a write transaction (a
// shell or a backup tool): it opens each file named on its command line,
// takes its exclusive lock and changes it without committing, prints "held"
// and waits until it is killed, which lets the files go; with "--for-ms N"
// first it lets them go on its own after N milliseconds, as a backup that
// ends does.
//
// As another program of the installation changing users.db: "--immediate"
// takes the write lock only (others still read the files, none writes),
// "--sql STATEMENT" (repeatable) runs the statements in place of the change,
// and "--commit" commits them when the N milliseconds are over.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

// store-holder [--for-ms N] [--immediate] [--sql STATEMENT]... [--commit] <file>...
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int first = 1;
    long holdMs = -1;
    const char *begin = "BEGIN EXCLUSIVE";
    QStringList statements;
    bool commit = false;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
        if (std::strcmp(argv[first], "--for-ms") == 0 && first + 1 < argc)
            holdMs = std::atol(argv[++first]);
        else if (std::strcmp(argv[first], "--sql") == 0 && first + 1 < argc)
            statements << QString::fromLocal8Bit(argv[++first]);
        else if (std::strcmp(argv[first], "--immediate") == 0)
            begin = "BEGIN IMMEDIATE";
        else if (std::strcmp(argv[first], "--commit") == 0)
            commit = true;
        else
            return 2;
    }
    if (statements.isEmpty())
        statements << QStringLiteral("CREATE TABLE HeldByAnother (ID INTEGER)");
    std::vector<QSqlDatabase> held;
    for (int i = first; i < argc; ++i) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::number(i));
        db.setDatabaseName(QString::fromLocal8Bit(argv[i]));
        QSqlQuery q(db);
        bool done = db.open() && q.exec(QLatin1String(begin));
        for (const QString &statement : statements)
            done = done && q.exec(statement);
        if (!done) {
            std::fprintf(stderr, "%s: %s\n", argv[i], q.lastError().text().toLocal8Bit().constData());
            return 1;
        }
        held.push_back(db);
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (holdMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        for (QSqlDatabase &db : held) {
            if (commit && !QSqlQuery(db).exec(QStringLiteral("COMMIT")))
                return 1;
        }
        return 0;
    }
    for (;;)
        ::pause();
}
