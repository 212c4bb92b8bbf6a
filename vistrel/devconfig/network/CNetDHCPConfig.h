// A network page the device's menus never open: no record, no tab, nothing
// constructs it. It keeps its name and its empty form.
#pragma once

#include <QWidget>

class CNetDHCPConfig : public QWidget
{
    Q_OBJECT

public:
    explicit CNetDHCPConfig(QWidget *parent = nullptr);
};
