// An empty form widget: a plain widget with its form's name, size and title
// and nothing of its own besides. No page or dialog creates it.
#pragma once

#include <QWidget>

class COverPlayDisPlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit COverPlayDisPlayWidget(QWidget *parent = nullptr);
    ~COverPlayDisPlayWidget() override;
};
