// Accepts a dotted IPv4 address of four decimal parts of 0 to 255 (leading
// zeros read as decimal). Works under an input mask such as
// "000.000.000.000": the mask's blanks are ignored, so a partly typed address
// is Intermediate and only a complete one is Acceptable.
#pragma once

#include <QValidator>

class CIpv4Validator : public QValidator
{
    Q_OBJECT

public:
    explicit CIpv4Validator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
};
