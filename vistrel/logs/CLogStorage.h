// "Log Storage Ctrl": where a device keeps its log, in memory and (only with
// memory) also in flash. Loaded from the device's 2-byte record of
// configuration 340; "Save" writes the record back through the facade and
// closes at once, the outcome arrives at the device log page.
#pragma once

#include "ui/CBoxDialog.h"

#include <array>

class QCheckBox;
class QToolButton;

class CLogStorage : public CBoxDialog
{
    Q_OBJECT

public:
    explicit CLogStorage(QWidget *parent = nullptr);
    ~CLogStorage() override;

    // Loads the dialog from a record of configuration 340 of the device.
    void setLogStorage(int deviceId, const char *record);

    QCheckBox *memoryCheck() const { return m_memoryCheck; }
    QCheckBox *flashCheck() const { return m_flashCheck; }
    QToolButton *saveButton() const { return m_saveButton; }
    QToolButton *cancelButton() const { return m_cancelButton; }
    int deviceId() const { return m_deviceId; }

public Q_SLOTS:
    void onCheckBoxMemoryClicked();
    void onSave();

private:
    QCheckBox *m_memoryCheck = nullptr;
    QCheckBox *m_flashCheck = nullptr;
    // Sent on "Save"; the library reads it on its thread after the call.
    std::array<char, 2> m_record {};
    int m_deviceId = -1;
    QToolButton *m_saveButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
};
