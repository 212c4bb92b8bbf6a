// The modal "Add Map" box dialog: the picture chosen for a new map (read
// only, "Browse" picks another) and the map's name (at most 16 characters).
// OK checks both, then emits addMap while the dialog is still open; the
// receiver answers at once and sends onSetAddMapResult(0) when it refused the
// map, which keeps the dialog open for another attempt.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

class CEditMapSources : public QDialog
{
    Q_OBJECT

public:
    explicit CEditMapSources(QWidget *parent = nullptr);
    ~CEditMapSources() override;

    void setPicturePath(const QString &path);
    QString picturePath() const { return m_picturePath; }
    QString mapName() const { return m_mapName; }

    // The characters a map name cannot hold (a name becomes a file name).
    static bool isValidMapName(const QString &name);

public Q_SLOTS:
    void onSetAddMapResult(int result);
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_browse_clicked();

Q_SIGNALS:
    void addMap(QString picturePath, QString mapName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_picturePath;
    QString m_mapName;
    bool m_closeAfterOk = true;
    QLineEdit *m_filePath = nullptr;
    QLineEdit *m_nameEdit = nullptr;
};
