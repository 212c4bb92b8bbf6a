// What a simulated channel has recorded, as the device description gives it:
// how many days back its recordings reach, how long each file is, the kinds
// of the files in turn, whether the sub stream records too and whether alarm
// recordings come with a picture. Nothing is stored: the catalogue follows
// from these values (CSimRecordings), and a file's content is made when it is
// first asked for.
#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

struct SimRecordingConfig
{
    int daysBack = 2; // recordings start at midnight this many days before the last day; 0: none
    QDateTime until; // device local time the recordings end; invalid: the device clock at start
    int fileSeconds = 60;
    int gapSeconds = 0; // between one file's end and the next one's begin
    QString types = QStringLiteral("RMRARHRIRGRSRU"); // tags of consecutive files, in turn
    bool sub = false; // the sub stream records as well
    bool pictures = true; // a JPEG picture at the start of each alarm recording

    // Files of one stream in the whole catalogue.
    qint64 FileCount() const;
};

// Reads a "recordings" object over the values already there; false with a
// reason for a value of the wrong kind.
bool ReadRecordingConfig(const QJsonValue &value, SimRecordingConfig &config, QString &error);
// Empty when the values make a catalogue, else what is wrong.
QString CheckRecordingConfig(const SimRecordingConfig &config);
