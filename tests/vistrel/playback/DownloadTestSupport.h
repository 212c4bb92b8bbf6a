// Helpers of the download tests: answering the next modal dialog of a type,
// and a recorder of the files "Go to File" was asked to show.
#pragma once

#include "playback/CFileLocator.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Runs `answer` on the next modal dialog of type T once it is open; gives up
// after about five seconds.
template <typename T> void whenModal(std::function<void(T *)> answer, int tries = 500)
{
    QTimer::singleShot(tries == 500 ? 0 : 10, [answer, tries] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (dialog)
            answer(dialog);
        else if (tries > 0)
            whenModal<T>(answer, tries - 1);
    });
}

// Replaces the file manager for the life of the object.
class ShownFiles
{
public:
    ShownFiles()
    {
        CFileLocator::setShower([paths = m_paths](const QString &path) { paths->append(path); });
    }
    ~ShownFiles() { CFileLocator::setShower(nullptr); }
    QStringList paths() const { return *m_paths; }

private:
    std::shared_ptr<QStringList> m_paths = std::make_shared<QStringList>();
};
