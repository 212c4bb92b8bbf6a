# Build speed settings that hold for every target: the compiler cache, the
# linker and the amount of debug information.

# Compiler cache. Paths below the source folder are hashed relative to it and
# the working folder is left out of the hash, so a clone of the same commit
# in another folder (as CI makes) hits what a developer's build left. The
# build folder must lie inside the source folder for its generated files
# (moc output, precompiled headers) to hit as well. Precompiled headers are
# cached too; the sloppiness lets their users hit, and lets freshly cloned
# or generated files be taken in direct mode. pch-launcher makes each
# precompiled header from files outside the clone, so that it is the same in
# every folder (see there).
option(TESRA_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND TESRA_CCACHE)
    set(tesra_launcher ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${PROJECT_SOURCE_DIR}/cmake/pch-launcher
        ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${tesra_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${tesra_launcher})
endif()

# Line tables only, unless asked for more: enough for backtraces, crash
# reports and profiles with file and line, at a fraction of the compile and
# link time of full debug information. -DTESRA_FULL_DEBUG_INFO=ON for a
# debugging session that needs locals and types.
option(TESRA_FULL_DEBUG_INFO "Full debug information (locals and types) instead of line tables" OFF)
if(NOT TESRA_FULL_DEBUG_INFO)
    add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
endif()

# The fastest linker Debian offers, when it is there.
find_program(TESRA_MOLD mold)
find_program(TESRA_LLD ld.lld)
if(TESRA_MOLD)
    add_link_options(-fuse-ld=mold)
elseif(TESRA_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers: the Qt and standard headers that most sources of a
# large target include, parsed once. Only with Clang, whose precompiled headers
# are read lazily and stay small; GCC maps its whole (five times larger) file
# into every compilation, which on many cores costs more than it saves. Only
# headers in angle brackets: a file of the project would put the clone's path
# into the header and spoil the compiler cache for other folders.
option(TESRA_PCH "Precompiled headers for the large targets (with Clang)" ON)
set(TESRA_PCH_ENABLED OFF)
if(TESRA_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(TESRA_PCH_ENABLED ON)
endif()

set(TESRA_PCH_STD <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory> <mutex> <string>
    <thread> <vector>)
set(TESRA_PCH_QT_CORE <QByteArray> <QDateTime> <QDebug> <QDir> <QFile> <QList> <QMap> <QMutex> <QMutexLocker>
    <QObject> <QString> <QStringList> <QThread> <QVariant> <QWaitCondition>)
set(TESRA_PCH_QT_WIDGETS <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFrame> <QGridLayout> <QHBoxLayout>
    <QHeaderView> <QIcon> <QLabel> <QLineEdit> <QMouseEvent> <QPainter> <QPixmap> <QPushButton> <QScreen>
    <QScrollBar> <QSpacerItem> <QStandardItemModel> <QToolButton> <QVBoxLayout> <QWidget>)

# tesra_precompile(<target> <header>...): the target's own precompiled headers.
function(tesra_precompile target)
    if(TESRA_PCH_ENABLED)
        target_precompile_headers(${target} PRIVATE ${ARGN})
        tesra_pch_options(${target})
    endif()
endfunction()

# tesra_precompile_reuse(<target> <other>): the target compiles with the
# headers <other> precompiled; both must be compiled with the same options.
function(tesra_precompile_reuse target other)
    if(TESRA_PCH_ENABLED)
        target_precompile_headers(${target} REUSE_FROM ${other})
        tesra_pch_options(${target})
    endif()
endfunction()

# A header file's time stamp differs in every clone: a precompiled header
# from the compiler cache is checked against the header files' contents.
# The precompiled header carries no time stamp of its own either, so one
# from the cache is as good as a new one.
function(tesra_pch_options target)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-validate-input-files-content>
        "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

# tesra_automoc(<target>...): moc for the targets that declare QObject
# classes. No other target runs it: its scan of a target's files costs a
# build step even where it finds nothing.
set(CMAKE_AUTOMOC OFF)
function(tesra_automoc)
    set_target_properties(${ARGN} PROPERTIES AUTOMOC ON AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc-filter)
endfunction()
# moc through moc-filter, which leaves out the include folders that cannot
# change its output (see there): the same code at under half the time.
get_target_property(QT_MOC Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-filter.in ${PROJECT_BINARY_DIR}/moc-filter @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
