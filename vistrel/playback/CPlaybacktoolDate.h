// A date field in a row of its own. Nothing in the program shows it yet; its
// range and format are the date edit's defaults.
#pragma once

#include <QWidget>

class CPlaybacktoolDate : public QWidget
{
    Q_OBJECT

public:
    explicit CPlaybacktoolDate(QWidget *parent = nullptr);
};
