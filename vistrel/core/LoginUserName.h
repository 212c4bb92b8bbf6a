// The name of the operator who logged in: "admin" from program start until
// the login dialog stores the user of a log-in through the shown dialog (an
// automatic log-in leaves "admin"). The facade writes it into the DeviceName
// field of every operation and alarm log row.
//
// Read from library threads (log rows raised by events) while the GUI thread
// may store a new name, so both go through a lock.
#pragma once

#include <QString>

QString loginUserName();
void setLoginUserName(const QString &name);
