// The program's alarm sound player: a QSoundEffect for one WAV file.
#pragma once

#include "IAlarmSound.h"

class QSoundEffect;

class CSoundEffectPlayer : public IAlarmSound
{
public:
    explicit CSoundEffectPlayer(const QString &path);
    ~CSoundEffectPlayer() override;

    bool isFinished() const override;
    void play() override;
    void stop() override;
    void setLoopCount(int loops) override;

    // The factory the facade uses unless a test gives it another one.
    static std::unique_ptr<IAlarmSound> create(const QString &path);

private:
    std::unique_ptr<QSoundEffect> m_effect;
};
