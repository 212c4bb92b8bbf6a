// One alarm sound player, made for a fixed sound file. The facade keeps one
// per alarm type and starts it only when it has finished playing, so an
// alarm that repeats while its sound plays does not restart the sound.
// GUI thread only.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class IAlarmSound
{
public:
    virtual ~IAlarmSound() = default;

    // True when the sound is not playing (a player that never played counts
    // as finished).
    virtual bool isFinished() const = 0;
    // Plays the file once; a missing file plays nothing.
    virtual void play() = 0;
    virtual void stop() = 0;
    // How often the next play() repeats the file (1 by default).
    virtual void setLoopCount(int loops) { Q_UNUSED(loops) }

    // Makes the player of one sound file.
    using Factory = std::function<std::unique_ptr<IAlarmSound>(const QString &path)>;
};
