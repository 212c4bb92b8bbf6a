// The roots a host can build by class name: pages that nothing in the
// program opens (the plate camera page, the lighting page) and the boxes of
// the TV wall. Each folder registers its roots with TESRA_REGISTER_ROOT in one
// of its sources; the program links every folder's objects, so a root that
// nothing creates still ships and is found here.
//
// A root is made with its parent and what it serves: the device, the channel
// and the play window (-1 where it has none). The interface scale is the
// settings' (CMainIni::getScale), as for every page.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct RootBinding
{
    long device = 0;
    int channel = 0;
    int window = -1;
};

class CRootRegistry
{
public:
    using Maker = std::function<QWidget *(QWidget *parent, const RootBinding &binding)>;

    // False when the name is empty, the maker is empty or the name is taken.
    static bool registerRoot(const QString &className, Maker maker);
    // The new root, or null for a name nothing registered.
    static QWidget *create(const QString &className, QWidget *parent, const RootBinding &binding);
    // Registered names, sorted.
    static QStringList names();
};

#define TESRA_ROOT_CONCAT2(a, b) a##b
#define TESRA_ROOT_CONCAT(a, b) TESRA_ROOT_CONCAT2(a, b)
// Registers a root at start-up: TESRA_REGISTER_ROOT(CBallastConfigWidget, [](QWidget *parent,
// const RootBinding &binding) -> QWidget * { ... });
#define TESRA_REGISTER_ROOT(ClassName, maker)                                                                          \
    namespace {                                                                                                        \
    const bool TESRA_ROOT_CONCAT(g_rootRegistered_, ClassName)                                                         \
        = CRootRegistry::registerRoot(QStringLiteral(#ClassName), maker);                                              \
    }
