// The search box: a line edit with the placeholder "Filter" and a clear
// button inside its edge that fades in while there is text. filterChanged
// comes for every edit by the operator, for a clear that removes text, and
// with the current text when the box is shown (so a page that connects it
// before showing the box filters at once); never for setText.
//
// Unless noSpacer is set, a spacer before the editor pushes it to the right.
#pragma once

#include <QWidget>

class HintLineEdit;
class IconButton;

class FilterWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FilterWidget(QWidget *parent = nullptr, bool noSpacer = false);

    QString text() const;
    void setText(const QString &text);
    // Fixed height of the box and of its editor.
    void setFixedHeight(int height);
    bool clickOnlyFocus() const;
    void setClickOnlyFocus(bool on);
    HintLineEdit *editor() const { return m_editor; }
    IconButton *clearButton() const { return m_button; }

public Q_SLOTS:
    void reset();

Q_SIGNALS:
    void filterChanged(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void checkButton(const QString &text);

private:
    void placeButton();

    HintLineEdit *m_editor = nullptr;
    IconButton *m_button = nullptr;
    QString m_previousText;
};
