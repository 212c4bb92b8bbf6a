// Where the files of this build are. The folders are compiled into
// TestPaths.cpp alone: no other source names the folder the build is in, so
// the compiler cache serves them in every clone alike. Paths of programs are
// given to the tests relative to the build folder for the same reason.
#pragma once

#include <QByteArray>
#include <QString>

namespace TestPaths {

// The application folder: the programs, skin, icons and sounds beside Vistrel.
QString AppDir();

// A file below the build folder, by its relative path.
QString BuildFile(const char *relative);

// A file below the source folder, by its relative path.
QString SourceFile(const char *relative);

} // namespace TestPaths

namespace TestPaths {

// Removes a folder and everything below it, named by its bytes. A temporary
// folder's own clean-up skips names that are no UTF-8 and leaves them.
void RemoveTree(const QByteArray &folder);

} // namespace TestPaths
