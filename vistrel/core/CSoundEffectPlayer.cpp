/*
 * Adapts QSoundEffect to the alarm sound interface: the constructor binds one local file, and the
 * remaining calls are passed on to the effect.
 */
#include "CSoundEffectPlayer.h"

#include <QSoundEffect>
#include <QUrl>

CSoundEffectPlayer::CSoundEffectPlayer(const QString &path)
    : m_effect(std::make_unique<QSoundEffect>())
{
    m_effect->setSource(QUrl::fromLocalFile(path));
}

// Defaulted here because the header merely forward-declares QSoundEffect, and unique_ptr needs the
// complete type to delete it.
CSoundEffectPlayer::~CSoundEffectPlayer() = default;

bool CSoundEffectPlayer::isFinished() const
{
    return !m_effect->isPlaying();
}

void CSoundEffectPlayer::play()
{
    m_effect->play();
}

void CSoundEffectPlayer::stop()
{
    m_effect->stop();
}

void CSoundEffectPlayer::setLoopCount(int loops)
{
    m_effect->setLoopCount(loops);
}

std::unique_ptr<IAlarmSound> CSoundEffectPlayer::create(const QString &path)
{
    return std::make_unique<CSoundEffectPlayer>(path);
}
